// The program: one main window, the message loop until it closes.
#include <QApplication>

#include "ui/main_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessarix"));
    TMainForm mainForm;
    mainForm.show();
    return QApplication::exec();
}
