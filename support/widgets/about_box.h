#pragma once
// TAboutBox: the program's modal info box ("Infos"), made anew for every showing. It
// shows the program picture, name, version and legal notice, live figures of memory,
// free resources and the processor clock, and links to the web page and a prepared
// mail. Typing "I" shows or hides the executable's time stamp.

#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/core/clock_meter.h"
#include "support/core/platform_linux.h"

class QLabel;
class QScrollBar;
class QStackedWidget;

namespace support {

class TGauge;
class TSystem;
class TTimeStamp;

// Opens the info box modally over parent and destroys it when it closes, also when an
// error ends the showing. The main window's InfoBtn calls it.
void showAboutBox(QWidget* parent);

// A web address as the link shows it: without its scheme and closing slash
// ("https://tessarix.example.org/" shows as "tessarix.example.org"), so that it fits
// beside the figures of the box.
QString displayedAddress(const QString& address);

// "Version " + productVersion + " (3) " + word size + "-Bit"; with an empty product
// version two blanks stand between "Version" and "(3)".
QString versionLine(const std::string& productVersion, int wordBits);

// Bytes as mebibytes with two decimals and a point whatever the locale: "184.00 Mb".
QString freeMemoryText(std::int64_t bytes);

// The clock: empty when negative, else rounded to five significant digits and shown
// with two decimals and the locale's decimal separator ("2793,50").
QString mhzText(double mhz, const QLocale& locale);

// The bar colour of a free-resource gauge at that progress.
QColor resourceGaugeColor(int progress);

// The mail link: the contact address with the subject title + ": Version " + version.
// Built as a URL with a proper query, so that characters such as "&", "#" or "%" in the
// subject reach the mail program as they are.
QUrl mailUrl(const QString& address, const QString& title, const std::string& version);

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // What opens a link; the default asks the desktop (a failure is ignored).
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit TAboutBox(QWidget* parent = nullptr,
                       const PlatformQueries& platform = systemPlatform(),
                       std::unique_ptr<ClockMeter> meter = std::make_unique<ClockMeter>());
    ~TAboutBox() override;

    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }
    // The contact address that MailLabel shows and the mail link is sent to.
    void setMailAddress(const QString& address);
    TSystem& SystemCheck() { return *system_; }

    // The handlers, in the order of their events.
    void FormShow();
    void FormKeyPress(QChar key);
    void AboutTimerTimer();
    void ScrollerClick();
    void LinkLabelClick();
    void MailLabelClick();

    // Sets gauge to value (kept within 0..100) and colours it and its label: the
    // unavailable look for a negative value, the colour of the free amount otherwise.
    void SetResourceGauge(TGauge& gauge, int value, QLabel& label);
    // Shows a clock reading in MhzLabel; "Mhz:" is visible only for a positive one.
    void showClock(double mhz);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildControls();

    std::unique_ptr<TSystem> system_;
    QTimer* aboutTimer_ = nullptr;
    UrlOpener openUrl_;
    QString webAddress_;   // the web page, a setting of the build
    QString mailAddress_;  // the contact, put in by the caller

    QWidget* panel_ = nullptr;
    QStackedWidget* notebook_ = nullptr;
    QLabel* programIcon_ = nullptr;
    QLabel* productName_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* copyright_ = nullptr;
    QLabel* mhzLbLabel_ = nullptr;
    QLabel* mhzLabel_ = nullptr;
    QLabel* freeLabel_ = nullptr;
    QLabel* freeMemLabel_ = nullptr;
    TGauge* loadMemGauge_ = nullptr;
    QLabel* systemLabel_ = nullptr;
    TGauge* sysGauge_ = nullptr;
    QLabel* userLabel_ = nullptr;
    TGauge* userGauge_ = nullptr;
    QLabel* gdiLabel_ = nullptr;
    TGauge* gdiGauge_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    QLabel* mailLabel_ = nullptr;
    QScrollBar* scroller_ = nullptr;
    TTimeStamp* timeStamp_ = nullptr;
    QWidget* okButton_ = nullptr;
};

}  // namespace support
