// For context: an empty dialog plus one label, so the first text's cost (fonts) shows apart.
#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    QLabel label(QString::fromUtf8(LABEL_TEXT), &dialog);
    label.move(20, 20);
    dialog.exec();
    return 0;
}
