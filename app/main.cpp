// The program: one main window, the message loop until it closes.
#include <QApplication>

#include "ui/main_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name only: a display name would be appended to the caption of every window.
    QApplication::setApplicationName(QStringLiteral("Tessarix"));
    ui::TMainForm mainForm;
    mainForm.show();
    return QApplication::exec();
}
