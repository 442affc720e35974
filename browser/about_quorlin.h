#pragma once
// "关于病历阅读": a small box with the program's name, its version and the libraries it runs on
// (Qt, the ODBC driver manager), which is what support asks a ward to read out.

#include <QString>

class QWidget;

// The box's text.
QString about_quorlin_text();
// Shows the box modally over `parent` until the user closes it.
void show_about_quorlin(QWidget* parent);
