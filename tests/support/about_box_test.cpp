/*
 * Tests the about box in two steps: first the free functions that turn versions, clock rates,
 * memory sizes and addresses into text, then the dialog itself. The fixture builds the dialog on a
 * fake platform with fixed answers and finds its controls by their Qt object names. Tests call the
 * timer's handler directly instead of waiting for it, and links end up in a list instead of a
 * browser. Two tests compare painted pixels to show that growing figures never run into
 * neighbouring controls. The last one runs the real modal call.
 */
#include "support/widgets/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <limits>

#include "support/core/xversion.h"
#include "support/widgets/gauge.h"
#include "support/widgets/stamps.h"
#include "support/widgets/sys_comp.h"

using namespace support;

namespace {

// Uses a decimal comma, so a text that follows the locale can be told from one that always has a
// point.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Fixed answers: 192,937,984 free bytes in all, 37 % in use, no resource figures.
class FakePlatform : public PlatformQueries {
public:
    // Empty means that no figure is available, and the same answer is given for every kind of
    // resource.
    std::optional<std::int32_t> resourcesFree;
    // Tests may change both figures after the box is built; the next tick asks for them again.
    // Together they start at 192,937,984 bytes, exactly 184 times 1,048,576.
    std::uint64_t availPhys = 150'000'000;
    std::uint64_t availSwap = 42'937'984;

    std::optional<MemoryStatus> memoryStatus() const override {
        // The totals stay at 1 GiB even when a test raises the free amounts far beyond them.
        return MemoryStatus{37, 1u << 30, availPhys, 1u << 30, availSwap, 0, 0};
    }
    std::string windowsDirectory() const override { return "/"; }
    std::string systemDirectory() const override { return "/usr/lib"; }
    std::string tempDirectory() const override { return "/tmp/"; }
    std::optional<DiskSpace> diskSpace(const std::string&) const override { return std::nullopt; }
    std::optional<std::string> userName() const override { return std::nullopt; }
    std::optional<std::string> computerName() const override { return std::nullopt; }
    std::optional<std::string> registeredOrganization() const override { return std::nullopt; }
    OsVersion osVersion() const override { return {}; }
    ProcessorInfo processorInfo() const override { return {}; }
    std::optional<std::int32_t> freeResources(int) const override { return resourcesFree; }
};

class AboutBox : public ::testing::Test {
protected:
    // The display name and the default locale are set first, so that whatever the box reads while
    // it is built is already in place.
    void SetUp() override {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessarix"));
        QLocale::setDefault(kGerman);
        box = std::make_unique<TAboutBox>(nullptr, platform,
                                          std::make_unique<ClockMeter>(std::nullopt));
        // Records the address instead of opening it. The lambda holds the fixture's this pointer,
        // so the box must not outlive the fixture.
        box->setUrlOpener([this](const QUrl& url) { opened.push_back(url); });
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. The box goes first, while the settings it was built under still hold.
    void TearDown() override {
        box.reset();
        QLocale::setDefault(QLocale::system());
    }

    template <class T>
    T& child(const char* name) {
        // Finds nothing when either the name or the type differs. The throw below turns that into
        // a failed test with the control's name, rather than a null reference.
        T* found = box->findChild<T*>(QLatin1String(name));
        if (found == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    // The whole text of a link label, also where it is shown shortened.
    QString linkText(const char* label) {
        const QLabel& l = child<QLabel>(label);
        return l.toolTip().isEmpty() ? l.text() : l.toolTip();
    }
    // Reads the colour from the palette, so it works without painting or showing the box.
    QColor textColour(const char* label) {
        return child<QLabel>(label).palette().color(QPalette::WindowText);
    }

    // The pixels of Panel1 that `control` alone paints, row by row.
    std::vector<bool> paintedAlone(QWidget& control) {
        QWidget& panel = child<QWidget>("Panel1");
        const auto controls = panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        std::vector<bool> wasHidden;
        for (QWidget* c : controls) {
            // isHidden tells whether the control itself was hidden. isVisible would be no use
            // here, as it is false for every child while the window is not shown.
            wasHidden.push_back(c->isHidden());
            c->hide();
        }
        // With all controls hidden, this holds just the panel's own background and frame. Whatever
        // differs in the second picture was painted by the control.
        const QImage bare = panel.grab().toImage();
        // Shown even if it was hidden before, so a caption that is hidden at the moment is still
        // measured.
        control.show();
        const QImage alone = panel.grab().toImage();
        // Goes through the controls in the order in which their states were stored, so each gets
        // back its own state.
        for (qsizetype i = 0; i < controls.size(); ++i)
            controls[i]->setHidden(wasHidden[static_cast<std::size_t>(i)]);
        // One entry per pixel, found at y * width + x: in a panel 321 wide, pixel (3, 2) is entry
        // 645. The caller computes the same index from the panel's width, so the picture must have
        // one pixel per unit of the widget's size.
        std::vector<bool> mask(static_cast<std::size_t>(bare.width() * bare.height()));
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x)
                mask[static_cast<std::size_t>(y * bare.width() + x)] =
                    alone.pixel(x, y) != bare.pixel(x, y);
        return mask;
    }

    // A figure's label holds its whole text within the panel and paints no pixel on or
    // next to one that another control of the panel paints.
    void expectClearOfTheOthers(QLabel& figure) {
        QWidget& panel = child<QWidget>("Panel1");
        SCOPED_TRACE(figure.text().toStdString());
        // Compares the width of the text with that of the label, because a label cuts off what
        // does not fit and the pixel check alone would not notice.
        EXPECT_LE(figure.fontMetrics().horizontalAdvance(figure.text()), figure.width());
        EXPECT_TRUE(panel.contentsRect().contains(figure.geometry()));
        const std::vector<bool> mine = paintedAlone(figure);
        const int w = panel.width();
        for (QWidget* other : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == &figure) continue;
            const std::vector<bool> theirs = paintedAlone(*other);
            bool touches = false;
            // Leaves out the outermost ring of pixels, so that the neighbours one step away always
            // lie inside the mask.
            for (int y = 1; y + 1 < panel.height(); ++y)
                for (int x = 1; x + 1 < w; ++x) {
                    if (!mine[static_cast<std::size_t>(y * w + x)]) continue;
                    // Looks at the pixel and its eight neighbours. A figure's pixel at (100, 50)
                    // fails if the other control paints anywhere from (99, 49) to (101, 51).
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            touches =
                                touches || theirs[static_cast<std::size_t>((y + dy) * w + x + dx)];
                }
            EXPECT_FALSE(touches) << "touches " << other->objectName().toStdString();
        }
    }

    // Declared before box, which goes on asking it for figures at every tick, so it is also
    // destroyed after it.
    FakePlatform platform;
    std::unique_ptr<TAboutBox> box;
    std::vector<QUrl> opened;
};

}  // namespace

TEST(AboutBoxTexts, VersionLineNamesTheWordSize) {
    EXPECT_EQ(versionLine("1.1.0.1", 32), "Version 1.1.0.1 (3) 32-Bit");
    EXPECT_EQ(versionLine("1.1.0.1", 64), "Version 1.1.0.1 (3) 64-Bit");
    // An empty version leaves its place blank, hence the two spaces.
    EXPECT_EQ(versionLine("", 32), "Version  (3) 32-Bit");
}

TEST(AboutBoxTexts, FreeMemoryInMegabytesWithAPointWhateverTheLocale) {
    QLocale::setDefault(kGerman);
    EXPECT_EQ(freeMemoryText(192'937'984), "184.00 Mb");
    // A megabyte is 1,048,576 bytes here: 192,360,000 of them make 183.4488, rounded to 183.45.
    EXPECT_EQ(freeMemoryText(192'360'000), "183.45 Mb");
    EXPECT_EQ(freeMemoryText(0), "0.00 Mb");
    // Two 32-bit figures at their largest add up without wrapping round.
    const std::int64_t big = std::numeric_limits<std::int32_t>::max();
    // Twice 2,147,483,647 is 4,294,967,294 bytes, two short of 4096 Mb, and rounds up to it. A
    // signed 32-bit sum would have become -2.
    EXPECT_EQ(freeMemoryText(big + big), "4096.00 Mb");
    QLocale::setDefault(QLocale::system());
}

// The value is rounded to five significant digits first and then written with two decimals, so
// 2793.456 becomes 2793.5 and shows as 2793,50, not 2793,46. Thousands are not grouped, and a
// negative clock gives an empty text.
TEST(AboutBoxTexts, ClockWithFiveSignificantDigitsAndTwoDecimals) {
    struct Case {
        double mhz;
        const char* german;
        const char* english;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (Case c : {Case{0.0, "0,00", "0.00"}, Case{2793.456, "2793,50", "2793.50"},
                   Case{3000.0, "3000,00", "3000.00"}, Case{999.996, "1000,00", "1000.00"},
                   Case{12.3456, "12,35", "12.35"}, Case{-1.0, "", ""}}) {
        EXPECT_EQ(mhzText(c.mhz, kGerman), c.german) << c.mhz;
        EXPECT_EQ(mhzText(c.mhz, english), c.english) << c.mhz;
    }
}

TEST(AboutBoxTexts, ResourceColourByFreeAmount) {
    struct Case {
        int progress;
        QColor colour;
    };
    const QColor red(255, 0, 0), yellow(255, 255, 0), lime(127, 255, 0), light(0, 255, 0),
        green(0, 128, 0);
    // The cases sit on both sides of each border: up to 10 red, up to 25 yellow, up to 50 lime, up
    // to 75 light green, and dark green above.
    for (Case c :
         {Case{0, red}, Case{10, red}, Case{11, yellow}, Case{25, yellow}, Case{26, lime},
          Case{50, lime}, Case{51, light}, Case{75, light}, Case{76, green}, Case{100, green}}) {
        EXPECT_EQ(resourceGaugeColor(c.progress), c.colour) << c.progress;
    }
}

TEST(AboutBoxTexts, MailLinkCarriesTheSubjectWhole) {
    const QUrl url = mailUrl("kontakt@example.org", "Tessarix", "1.1.0.1");
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "kontakt@example.org");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded),
              "Tessarix: Version 1.1.0.1");

    // Left unescaped, the ampersand would end the subject, the hash would start a fragment and the
    // percent sign would look like an escape.
    const QString awkward = QStringLiteral("Spiel & Spaß #1+2 100%");
    const QUrl odd = mailUrl("a@example.org", awkward, "2.0");
    EXPECT_EQ(QUrlQuery(odd).queryItemValue("subject", QUrl::FullyDecoded),
              awkward + ": Version 2.0");
    // A bare plus can be read as a space, so it has to be written as %2B, and spaces must not be
    // written as a plus either.
    EXPECT_FALSE(odd.toString(QUrl::FullyEncoded).contains('+'));
}

TEST(AboutBoxTexts, WebAddressShownWithoutSchemeAndClosingSlash) {
    EXPECT_EQ(displayedAddress("https://tessarix.example.org/"), "tessarix.example.org");
    EXPECT_EQ(displayedAddress("http://example.org/spiel/"), "example.org/spiel");
    // An address without a scheme or closing slash comes back unchanged.
    EXPECT_EQ(displayedAddress("www.example.org"), "www.example.org");
}

TEST_F(AboutBox, WindowAndControlsHaveTheirPlacesSizesAndTexts) {
    EXPECT_EQ(box->windowTitle(), "Infos");
    EXPECT_EQ(box->size(), QSize(339, 274));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_EQ(box->font().family(), "Arial");
    EXPECT_EQ(box->font().pixelSize(), 13);

    EXPECT_EQ(child<QWidget>("Panel1").geometry(), QRect(8, 8, 321, 225));
    EXPECT_EQ(child<QWidget>("Notebook").geometry(), QRect(8, 8, 137, 137));
    EXPECT_EQ(child<QLabel>("ProgramIcon").geometry(), QRect(0, 0, 137, 137));
    EXPECT_FALSE(child<QLabel>("ProgramIcon").pixmap().isNull());
    EXPECT_EQ(child<QLabel>("ProductName").geometry(), QRect(152, 8, 161, 65));
    EXPECT_EQ(child<QLabel>("ProductName").text(), "Tessarix");
    EXPECT_EQ(child<QLabel>("Version").pos(), QPoint(160, 72));
    EXPECT_EQ(child<QLabel>("Copyright").geometry(), QRect(160, 96, 153, 25));
    EXPECT_EQ(child<QLabel>("Copyright").text().toStdString(),
              GetAppVersionString("", "LegalCopyright"));
    // This and the free memory text are still the initial ones. No event loop has run since the
    // box was built, so the timer, though active, has not fired yet.
    EXPECT_EQ(child<QLabel>("MhzLabel").text(), "0");
    EXPECT_EQ(child<QLabel>("FreeMemLabel").text(), "234");
    EXPECT_EQ(child<QLabel>("FreeLabel").text(), "Frei: ");
    EXPECT_EQ(child<QLabel>("Label6").text(), "Gefüllt:");
    EXPECT_EQ(child<QLabel>("Label7").text(), "URL : ");
    EXPECT_EQ(child<QLabel>("Label8").text(), "Mail : ");
    EXPECT_EQ(child<TGauge>("LoadMemGauge").geometry(), QRect(256, 160, 57, 12));
    EXPECT_EQ(child<TGauge>("LoadMemGauge").foreColor(), QColor(Qt::blue));
    EXPECT_EQ(child<TGauge>("SysGauge").geometry(), QRect(216, 176, 97, 12));
    EXPECT_EQ(child<TGauge>("UserGauge").geometry(), QRect(216, 192, 97, 12));
    EXPECT_EQ(child<TGauge>("GDIGauge").geometry(), QRect(216, 208, 97, 12));
    EXPECT_EQ(child<TGauge>("GDIGauge").font().pixelSize(), 11);
    EXPECT_EQ(linkText("LinkLabel"), displayedAddress(TESSARIX_WEB_ADDRESS_TEXT));
    EXPECT_EQ(child<TTimeStamp>("TimeStamp").geometry(), QRect(8, 234, 91, 12));
    EXPECT_TRUE(child<TTimeStamp>("TimeStamp").isHidden());
    EXPECT_EQ(child<QPushButton>("OKButton").geometry(), QRect(136, 240, 77, 27));
    EXPECT_TRUE(child<QPushButton>("OKButton").isDefault());
    EXPECT_EQ(child<QTimer>("AboutTimer").interval(), 100);
    EXPECT_TRUE(child<QTimer>("AboutTimer").isActive());
    EXPECT_FALSE(box->SystemCheck().Hide());
}

TEST_F(AboutBox, VersionLineShowsTheProductVersionAndRealWordSize) {
    // 64 in a 64-bit build, 32 in a 32-bit one, so the test holds for both.
    const QString bits = QString::number(sizeof(void*) * 8);
    EXPECT_EQ(child<QLabel>("Version").text(), "Version 1.1.0.1 (3) " + bits + "-Bit");
}

TEST_F(AboutBox, ScrollerHiddenOnceShownWithItsOnePage) {
    box->show();
    EXPECT_TRUE(child<QScrollBar>("Scroller").isHidden());
    // A range that ends at 0 leaves nothing to scroll, as there is just one page.
    EXPECT_EQ(child<QScrollBar>("Scroller").maximum(), 0);
}

TEST_F(AboutBox, TickShowsFreeMemoryLoadAndUnavailableResources) {
    box->AboutTimerTimer();
    EXPECT_EQ(child<QLabel>("FreeMemLabel").text(), "184.00 Mb");
    EXPECT_EQ(child<TGauge>("LoadMemGauge").progress(), 37);
    // A gauge without a figure stands at 0 and takes the panel's colour as its background, so its
    // empty bar blends in; the label beside it turns grey.
    const QColor panel = child<QWidget>("Panel1").palette().color(QPalette::Window);
    for (const char* gaugeName : {"SysGauge", "GDIGauge", "UserGauge"}) {
        EXPECT_EQ(child<TGauge>(gaugeName).progress(), 0) << gaugeName;
        EXPECT_EQ(child<TGauge>(gaugeName).backColor(), panel) << gaugeName;
    }
    for (const char* label : {"SystemLabel", "GDILabel", "UserLabel"}) {
        EXPECT_EQ(textColour(label), QColor(128, 128, 128)) << label;
    }
    // No cycle counter: the clock is unknown.
    EXPECT_EQ(child<QLabel>("MhzLabel").text(), "");
    EXPECT_TRUE(child<QLabel>("MhzLbLabel").isHidden());
}

// Free memory beyond 2 GiB is shown as it is, neither wrapped round to a negative
// figure nor stopped at 2048 Mb, and up to a hundred gigabytes it fits the panel
// beside "Frei: " without touching it.
TEST_F(AboutBox, FreeMemoryShowsLargeFiguresWhole) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    struct Case {
        std::uint64_t phys, swap;
        const char* shown;
    };
    // Starts at 2048 MiB, or 2^31 bytes, the first amount a signed 32-bit number cannot hold. Both
    // parts are added: 3072.5 and 1024 MiB give 4096.50.
    const Case cases[] = {
        {2048 * kMiB, 0, "2048.00 Mb"},
        {2049 * kMiB, 0, "2049.00 Mb"},
        {22 * 1024 * kMiB, 0, "22528.00 Mb"},
        {16 * 1024 * kMiB, 16 * 1024 * kMiB, "32768.00 Mb"},
        {3 * 1024 * kMiB + kMiB / 2, 1024 * kMiB, "4096.50 Mb"},
        {100 * 1024 * kMiB, 0, "102400.00 Mb"},
    };
    QLabel& shown = child<QLabel>("FreeMemLabel");
    // Taken before the first tick, to show that longer texts fit the label as it stands instead of
    // making it grow or move.
    const QRect place = shown.geometry();
    for (const Case& c : cases) {
        platform.availPhys = c.phys;
        platform.availSwap = c.swap;
        box->AboutTimerTimer();
        EXPECT_EQ(shown.text(), c.shown);
        EXPECT_EQ(shown.geometry(), place);
        expectClearOfTheOthers(shown);
    }
}

TEST_F(AboutBox, ResourceGaugeLeavesTheUnavailableLookWhenAFigureComes) {
    auto& gauge = child<TGauge>("SysGauge");
    auto& label = child<QLabel>("SystemLabel");
    // -1 stands for a figure that is not available.
    box->SetResourceGauge(gauge, -1, label);
    EXPECT_EQ(gauge.backColor(), child<QWidget>("Panel1").palette().color(QPalette::Window));
    EXPECT_EQ(textColour("SystemLabel"), QColor(128, 128, 128));

    // The call must undo everything the unavailable look changed: background, bar colour and label
    // colour. 40 lies in the lime band from 26 to 50.
    box->SetResourceGauge(gauge, 40, label);
    EXPECT_EQ(gauge.progress(), 40);
    EXPECT_EQ(gauge.backColor(), QColor(Qt::white));
    EXPECT_EQ(gauge.foreColor(), QColor(127, 255, 0));
    EXPECT_EQ(textColour("SystemLabel"), QColor(Qt::black));

    // Values above 100 are cut to 100, which gives the dark green of the top band.
    box->SetResourceGauge(gauge, 150, label);
    EXPECT_EQ(gauge.progress(), 100);
    EXPECT_EQ(gauge.foreColor(), QColor(0, 128, 0));
}

TEST_F(AboutBox, ClockCaptionOnlyForAPositiveClock) {
    // Zero still shows a figure, but without its caption; a negative value clears both. The
    // positive value between them shows that the caption can come back and go again.
    box->showClock(0.0);
    EXPECT_EQ(child<QLabel>("MhzLabel").text(), "0,00");
    EXPECT_TRUE(child<QLabel>("MhzLbLabel").isHidden());
    box->showClock(2793.456);
    EXPECT_EQ(child<QLabel>("MhzLabel").text(), "2793,50");
    EXPECT_FALSE(child<QLabel>("MhzLbLabel").isHidden());
    box->showClock(-1.0);
    EXPECT_EQ(child<QLabel>("MhzLabel").text(), "");
    EXPECT_TRUE(child<QLabel>("MhzLbLabel").isHidden());
}

// The clock's figure, from nothing to the widest forms it can take, stays in a box
// that keeps its place, beside "Gefüllt:" without touching it; the other controls keep
// their places.
TEST_F(AboutBox, ClockFigureFitsItsBoxWithoutTouchingTheOtherControls) {
    box->AboutTimerTimer();  // the other figures as a tick shows them
    QWidget& panel = child<QWidget>("Panel1");
    QLabel& clock = child<QLabel>("MhzLabel");
    // The places are noted before the clock changes, so that the end of the test can tell whether
    // a wide figure pushed anything aside.
    std::vector<std::pair<QWidget*, QRect>> others;
    for (QWidget* c : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != &clock) others.emplace_back(c, c->geometry());
    const QRect place = clock.geometry();

    // Several values sit at a change of length: 9999.96 has four digits before the point but
    // rounds to 10000, one digit wider.
    for (const double mhz : {0.0, 999.99, 2793.456, 4999.95, 9999.96, 99999.9, 1.8446744e22,
                             std::numeric_limits<double>::max()}) {
        box->showClock(mhz);
        EXPECT_EQ(clock.geometry(), place) << mhz;
        expectClearOfTheOthers(clock);
    }
    for (const auto& [control, geometry] : others)
        EXPECT_EQ(control->geometry(), geometry) << control->objectName().toStdString();
    EXPECT_EQ(child<QLabel>("MhzLbLabel").pos(), QPoint(176, 144));
}

TEST_F(AboutBox, TypedIShowsAndHidesTheTimeStamp) {
    box->show();
    auto& ok = child<QPushButton>("OKButton");
    // The keys below go to the button that has the focus, as they would when a user types, so the
    // box has to notice them although a child receives them.
    ASSERT_EQ(box->focusWidget(), &ok);
    auto& stamp = child<TTimeStamp>("TimeStamp");
    QTest::keyClick(&ok, Qt::Key_I, Qt::NoModifier);  // "i"
    EXPECT_FALSE(stamp.isHidden());
    // Another letter must leave the stamp as it is.
    QTest::keyClick(&ok, Qt::Key_X, Qt::NoModifier);
    EXPECT_FALSE(stamp.isHidden());
    // The capital letter switches as well, so Shift or Caps Lock makes no difference.
    QTest::keyClick(&ok, Qt::Key_I, Qt::ShiftModifier);  // "I"
    EXPECT_TRUE(stamp.isHidden());
}

TEST_F(AboutBox, LinksOpenWebPageAndPreparedMail) {
    box->show();
    QTest::mouseClick(&child<QLabel>("LinkLabel"), Qt::LeftButton);
    box->setMailAddress("kontakt@example.org");
    QTest::mouseClick(&child<QLabel>("MailLabel"), Qt::LeftButton);
    // Stops the test here if a click was lost, because the lines below index into the list.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(TESSARIX_WEB_ADDRESS_TEXT));
    EXPECT_EQ(opened[1].path(), "kontakt@example.org");
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue("subject", QUrl::FullyDecoded),
              "Tessarix: Version 1.1.0.1");
}

TEST_F(AboutBox, LongAddressesAreShortenedBesideTheFiguresButUsedWhole) {
    const QString address = "ein.sehr.langer.name.fuer.den.kontakt@example.org";
    box->setMailAddress(address);
    const QLabel& mail = child<QLabel>("MailLabel");
    // The label's right edge must not pass the left edge of the captions beside it.
    EXPECT_LE(mail.x() + mail.width(), child<QLabel>("GDILabel").x());
    EXPECT_EQ(mail.toolTip(), address);
    // The mail must go to the full address, not to the shortened text on the label.
    box->MailLabelClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path(), address);

    const QLabel& link = child<QLabel>("LinkLabel");
    EXPECT_LE(link.x() + link.width(), child<QLabel>("SystemLabel").x());
}

TEST(ShowAboutBox, ShowsModallyWithCallerSettingsAndIsGoneAfterClosing) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessarix"));
    QString mail;
    int pointSize = 0;
    bool modal = false;
    // showAboutBox does not return until the box is closed, so the checks are queued beforehand
    // and run inside its event loop. Results are copied to the locals above, since the controls
    // are gone afterwards.
    QTimer::singleShot(0, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown == nullptr) return;
        modal = shown->isModal();
        const QLabel* label = shown->findChild<QLabel*>("MailLabel");
        mail = label->toolTip().isEmpty() ? label->text() : label->toolTip();
        pointSize = shown->findChild<QLabel*>("ProductName")->font().pointSize();
        // Closes the box; without this click showAboutBox would go on waiting.
        shown->findChild<QPushButton*>("OKButton")->click();
    });
    showAboutBox(nullptr);
    EXPECT_TRUE(modal);
    EXPECT_EQ(mail, TESSARIX_MAIL_ADDRESS_TEXT);
    EXPECT_EQ(pointSize, 12);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return qobject_cast<TAboutBox*>(w) != nullptr; }));
}
