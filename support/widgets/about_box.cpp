#include "support/widgets/about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <limits>

#include "support/core/xversion.h"
#include "support/widgets/gauge.h"
#include "support/widgets/pixel_font.h"
#include "support/widgets/stamps.h"
#include "support/widgets/sys_comp.h"

namespace support {

namespace {

constexpr QSize kBoxSize(339, 274);
constexpr QSize kPictureSize(137, 137);
// Room of a link label before the figures' labels begin.
constexpr int kLinkWidth = 124;
const QColor kUnavailableLabel(128, 128, 128);

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

// A label that sizes itself to its text.
QLabel* autoLabel(QWidget* parent, const char* name, const QString& text, QPoint at,
                  const QFont* font = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (font != nullptr) label->setFont(*font);
    label->move(at);
    label->adjustSize();
    return label;
}

// A label of fixed size, its text centred and wrapped.
QLabel* boxedLabel(QWidget* parent, const char* name, const QRect& place, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

TGauge* gauge(QWidget* parent, const char* name, const QRect& place, const QFont& font) {
    auto* g = new TGauge(parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(place);
    g->setFont(font);
    return g;
}

// The clock shares its lines with "Gefüllt:" at 216 and must end clear of it.
constexpr int kClockRight = 214;
constexpr QPoint kClockPlace(176, 155);
// The right edge of the gauges, where the free memory ends too.
constexpr int kFiguresRight = 313;

// A figure in a box of fixed place from left to right on the line at y, its text
// right-aligned: a figure that grows keeps clear of what stands to its right and
// grows leftwards into its box. A box sized to each text in turn runs into its
// neighbour, or out of the panel, once the figure has a digit more.
QLabel* figureLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                    int left, int right, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setGeometry(left, y, right - left, label->sizeHint().height());
    return label;
}

// The clock, in a box that holds the widest text mhzText can give and ends clear of
// "Gefüllt:"; it grows leftwards from its place, where the panel is empty.
QLabel* clockLabel(QWidget* parent, const QFont& font) {
    const QFontMetrics metrics(font);
    const QLocale locale;
    int widest = kClockRight - kClockPlace.x();
    // Five significant digits that round up to six integer ones, any digits, and the
    // exponent form of the largest reading.
    for (const double mhz : {99999.9, 88888.0, std::numeric_limits<double>::max()})
        widest = std::max(widest, metrics.horizontalAdvance(mhzText(mhz, locale)));
    return figureLabel(parent, "MhzLabel", QStringLiteral("0"), font, kClockRight - widest,
                       kClockRight, kClockPlace.y());
}

QLabel* linkLabel(QWidget* parent, const char* name, QPoint at) {
    QFont font = pixelFont(QStringLiteral("MS Sans Serif"), 13);
    font.setUnderline(true);
    QLabel* label = autoLabel(parent, name, QString(), at, &font);
    setTextColour(*label, Qt::blue);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Shows text in a link label, shortened in the middle where it would run into the
// figures beside it; the whole text is then its tool tip.
void showLink(QLabel& label, const QString& text) {
    const QString shown = label.fontMetrics().elidedText(text, Qt::ElideMiddle, kLinkWidth);
    label.setText(shown);
    label.setToolTip(shown == text ? QString() : text);
    label.adjustSize();
}

// A simple picture for a program without an icon: four coloured figures round a field.
void paintDefaultPicture(QPainter& painter, const QRect& area) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF board = QRectF(area).adjusted(8, 8, -8, -8);
    painter.setPen(QPen(QColor(90, 60, 30), 3));
    painter.setBrush(QColor(235, 215, 170));
    painter.drawRoundedRect(board, 12, 12);
    const QColor colours[] = {Qt::red, QColor(0, 0, 200), QColor(0, 150, 0), QColor(230, 200, 0)};
    const double r = board.width() / 9;
    const QPointF c = board.center();
    const double d = board.width() / 4;
    const QPointF places[] = {{-d, -d}, {d, -d}, {d, d}, {-d, d}};
    painter.setPen(QPen(Qt::black, 1.5));
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(colours[i]);
        painter.drawEllipse(c + places[i], r, r);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(c, r * 0.7, r * 0.7);
}

// The application's icon drawn over the box's background at its own size, then stretched
// over the whole picture.
QPixmap programPicture(const QIcon& icon, const QColor& background) {
    QPixmap picture(kPictureSize);
    picture.fill(background);
    QPainter painter(&picture);
    if (icon.isNull()) {
        paintDefaultPicture(painter, picture.rect());
        return picture;
    }
    QSize size = kPictureSize;
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty()) {
        size = *std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
            return a.width() * a.height() < b.width() * b.height();
        });
    }
    QPixmap own(size);
    own.fill(background);
    {
        QPainter ownPainter(&own);
        icon.paint(&ownPainter, own.rect());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(picture.rect(), own, own.rect());
    return picture;
}

QString applicationTitle() { return QGuiApplication::applicationDisplayName(); }

}  // namespace

QString displayedAddress(const QString& address) {
    QString shown = address;
    const qsizetype scheme = shown.indexOf(QStringLiteral("://"));
    if (scheme >= 0) shown.remove(0, scheme + 3);
    if (shown.endsWith(u'/')) shown.chop(1);
    return shown;
}

QString versionLine(const std::string& productVersion, int wordBits) {
    return QStringLiteral("Version ") + QString::fromStdString(productVersion) +
           QStringLiteral(" (3) ") + QString::number(wordBits) + QStringLiteral("-Bit");
}

QString freeMemoryText(std::int64_t bytes) {
    // QString::number formats without the locale, so the point stays a point.
    return QString::number(static_cast<double>(bytes) / 1024.0 / 1024.0, 'f', 2) +
           QStringLiteral(" Mb");
}

QString mhzText(double mhz, const QLocale& locale) {
    if (mhz < 0 || !std::isfinite(mhz)) return {};
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const int integerDigits = mhz >= 1 ? static_cast<int>(std::floor(std::log10(mhz))) + 1 : 1;
    if (integerDigits > 5) return plain.toString(mhz, 'E', 4);
    const double scale = std::pow(10.0, 5 - integerDigits);
    return plain.toString(std::round(mhz * scale) / scale, 'f', 2);
}

QColor resourceGaugeColor(int progress) {
    if (progress > 75) return QColor(0, 128, 0);
    if (progress > 50) return QColor(0, 255, 0);
    if (progress > 25) return QColor(127, 255, 0);
    if (progress > 10) return QColor(255, 255, 0);
    return QColor(255, 0, 0);
}

QUrl mailUrl(const QString& address, const QString& title, const std::string& version) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Everything but the unreserved characters is escaped, so "&", "#", "%" and also
    // "+" (which some mail programs read as a blank) arrive as they are.
    const QString subject = title + QStringLiteral(": Version ") + QString::fromStdString(version);
    url.setQuery(QStringLiteral("subject=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    return url;
}

TAboutBox::TAboutBox(QWidget* parent, const PlatformQueries& platform,
                     std::unique_ptr<ClockMeter> meter)
    : QDialog(parent),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      webAddress_(QStringLiteral(TESSARIX_WEB_ADDRESS)) {
    setWindowTitle(QStringLiteral("Infos"));
    setFixedSize(kBoxSize);
    setFont(pixelFont(QStringLiteral("Arial"), 13));
    setTextColour(*this, Qt::black);
    buildControls();

    system_ = std::make_unique<TSystem>(this, platform, std::move(meter));
    system_->setObjectName(QStringLiteral("SystemCheck"));
    system_->SetHide(false);

    aboutTimer_ = new QTimer(this);
    aboutTimer_->setObjectName(QStringLiteral("AboutTimer"));
    aboutTimer_->setInterval(100);
    connect(aboutTimer_, &QTimer::timeout, this, &TAboutBox::AboutTimerTimer);
    aboutTimer_->start();

    FormCreate();

    // Keys reach the box before the focused control; clicks on the two links.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    okButton_->setFocus();

    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TAboutBox::~TAboutBox() {
    aboutTimer_->stop();
    for (QWidget* child : findChildren<QWidget*>()) child->removeEventFilter(this);
}

void TAboutBox::buildControls() {
    const QFont arial11 = pixelFont(QStringLiteral("Arial"), 11);

    timeStamp_ = new TTimeStamp(this);
    timeStamp_->setObjectName(QStringLiteral("TimeStamp"));
    timeStamp_->setGeometry(8, 234, 91, 12);
    timeStamp_->setFont(pixelFont(QStringLiteral("Arial"), 9));
    timeStamp_->hide();

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 321, 225);
    // A lowered outer and a raised inner bevel.
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    panel_ = panel;

    notebook_ = new QStackedWidget(panel);
    notebook_->setObjectName(QStringLiteral("Notebook"));
    notebook_->setGeometry(8, 8, kPictureSize.width(), kPictureSize.height());
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Vorgabe"));
    notebook_->addWidget(page);
    programIcon_ = new QLabel(page);
    programIcon_->setObjectName(QStringLiteral("ProgramIcon"));
    programIcon_->setGeometry(QRect(QPoint(0, 0), kPictureSize));
    programIcon_->setScaledContents(true);

    productName_ = boxedLabel(panel, "ProductName", QRect(152, 8, 161, 65),
                              pixelFont(QStringLiteral("Times New Roman"), 27, true, true));
    version_ = autoLabel(panel, "Version", QStringLiteral("Version"), {160, 72});
    copyright_ = boxedLabel(panel, "Copyright", QRect(160, 96, 153, 25), arial11);

    mhzLbLabel_ = autoLabel(panel, "MhzLbLabel", QStringLiteral("Mhz:"), {176, 144}, &arial11);
    mhzLabel_ = clockLabel(panel, arial11);
    freeLabel_ = autoLabel(panel, "FreeLabel", QStringLiteral("Frei: "), {216, 144}, &arial11);
    // Free memory runs to five digits and more today: its box reaches from "Frei: " to
    // the gauges' right edge, in line with the gauge below.
    freeMemLabel_ = figureLabel(panel, "FreeMemLabel", QStringLiteral("234"), arial11,
                                freeLabel_->geometry().right() + 1, kFiguresRight, 144);
    autoLabel(panel, "Label6", QStringLiteral("Gefüllt:"), {216, 160}, &arial11);
    loadMemGauge_ = gauge(panel, "LoadMemGauge", QRect(256, 160, 57, 12), arial11);
    loadMemGauge_->setForeColor(Qt::blue);
    systemLabel_ = autoLabel(panel, "SystemLabel", QStringLiteral("System"), {176, 176}, &arial11);
    sysGauge_ = gauge(panel, "SysGauge", QRect(216, 176, 97, 12), arial11);
    userLabel_ = autoLabel(panel, "UserLabel", QStringLiteral("User"), {176, 192}, &arial11);
    userGauge_ = gauge(panel, "UserGauge", QRect(216, 192, 97, 12), arial11);
    gdiLabel_ = autoLabel(panel, "GDILabel", QStringLiteral("GDI"), {176, 208}, &arial11);
    gdiGauge_ = gauge(panel, "GDIGauge", QRect(216, 208, 97, 12), arial11);

    autoLabel(panel, "Label7", QStringLiteral("URL : "), {8, 176});
    linkLabel_ = linkLabel(panel, "LinkLabel", {48, 176});
    showLink(*linkLabel_, displayedAddress(webAddress_));
    autoLabel(panel, "Label8", QStringLiteral("Mail : "), {8, 200});
    mailLabel_ = linkLabel(panel, "MailLabel", {48, 200});

    scroller_ = new QScrollBar(Qt::Horizontal, panel);
    scroller_->setObjectName(QStringLiteral("Scroller"));
    scroller_->setGeometry(64, 152, 23, 13);
    scroller_->setRange(0, 1);
    connect(scroller_, &QScrollBar::valueChanged, this, &TAboutBox::ScrollerClick);

    auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(136, 240, 77, 27);
    ok->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    okButton_ = ok;
}

void TAboutBox::FormCreate() {
    productName_->setText(applicationTitle());
    programIcon_->setPixmap(
        programPicture(QApplication::windowIcon(), palette().color(QPalette::Window)));
    version_->setText(versionLine(GetProductVersion(), static_cast<int>(sizeof(void*) * 8)));
    version_->adjustSize();
    copyright_->setText(QString::fromStdString(GetAppVersionString("", "LegalCopyright")));
}

void TAboutBox::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TAboutBox::FormShow() {
    scroller_->setMaximum(notebook_->count() - 1);
    if (notebook_->count() == 1) scroller_->hide();
}

void TAboutBox::ScrollerClick() { notebook_->setCurrentIndex(scroller_->value()); }

void TAboutBox::FormKeyPress(QChar key) {
    if (key == u'I' || key == u'i') timeStamp_->setVisible(timeStamp_->isHidden());
}

void TAboutBox::AboutTimerTimer() {
    // The whole figures: the 32-bit ones stop at 2 GiB each, far below a machine's
    // free memory today.
    const std::int64_t free = system_->AvailPhysMemory64() + system_->AvailPageFile64();
    freeMemLabel_->setText(freeMemoryText(free));
    loadMemGauge_->setProgress(system_->MemoryLoad());
    SetResourceGauge(*sysGauge_, system_->FreeSystemRes(), *systemLabel_);
    SetResourceGauge(*gdiGauge_, system_->FreeGDIRes(), *gdiLabel_);
    SetResourceGauge(*userGauge_, system_->FreeUserRes(), *userLabel_);
    showClock(system_->Mhz());
}

void TAboutBox::showClock(double mhz) {
    mhzLabel_->setText(mhzText(mhz, QLocale()));
    mhzLbLabel_->setVisible(mhz > 0);
}

void TAboutBox::SetResourceGauge(TGauge& gauge, int value, QLabel& label) {
    gauge.setProgress(value);
    if (value < 0) {
        gauge.setBackColor(panel_->palette().color(QPalette::Window));
        setTextColour(label, kUnavailableLabel);
    } else {
        setTextColour(label, freeLabel_->palette().color(QPalette::WindowText));
        gauge.setBackColor(Qt::white);
        gauge.setForeColor(resourceGaugeColor(gauge.progress()));
    }
}

void TAboutBox::LinkLabelClick() { openUrl_(QUrl(webAddress_)); }

void TAboutBox::setMailAddress(const QString& address) {
    mailAddress_ = address;
    showLink(*mailLabel_, address);
}

void TAboutBox::MailLabelClick() {
    openUrl_(mailUrl(mailAddress_, applicationTitle(), GetProductVersion()));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key travels from the focused control up to the box: act on it only once,
        // where it first arrives.
        QWidget* first = focusWidget() != nullptr ? focusWidget() : this;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (watched == first && text.size() == 1) FormKeyPress(text.front());
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched == linkLabel_ || watched == mailLabel_)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            if (watched == linkLabel_) {
                LinkLabelClick();
            } else {
                MailLabelClick();
            }
        }
    }
    return false;  // nothing is consumed
}

void showAboutBox(QWidget* parent) {
    TAboutBox box(parent);
    box.setMailAddress(QStringLiteral(TESSARIX_MAIL_ADDRESS));
    if (auto* name = box.findChild<QLabel*>(QStringLiteral("ProductName"))) {
        // In the box's 27-pixel heading the fixed 65-pixel label holds two short lines,
        // so a longer application title would wrap past it and lose its last words; at
        // 12 points (16 pixels on a 96-dpi screen) it holds three lines of about twice the
        // length. Only the size changes (a point size replaces the pixel size): face,
        // bold and italic stay.
        QFont font = name->font();
        font.setPointSize(12);
        name->setFont(font);
    }
    box.exec();
}

}  // namespace support
