// The reference: the start-up of a Qt program whose only window is an empty dialog.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.exec();
    return 0;
}
