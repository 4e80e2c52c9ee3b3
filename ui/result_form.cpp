#include "ui/result_form.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "engine/types.h"
#include "support/widgets/pixel_font.h"
#include "ui/toolkit.h"

namespace ui {

namespace {

// The window's designed outer size is 435 x 299; its client area is the panel.
const QSize kClientSize = clientSizeOf(435, 299);
constexpr QPoint kScreenPosition{358, 226};
// Shared by formatResult and planResultLabels, so that a label which is not shortened reads
// exactly as formatResult writes it.
constexpr int kFullDecimals = 8;

}  // namespace

ResultChartLayout layoutResultBars(int panelW, int panelH, int labelH,
                                   std::span<const double> results, int labelRows) {
    ResultChartLayout out;
    // Strictly greater: results of 0 or less never become the maximum.
    for (double r : results)
        if (r > out.MaxResult) out.MaxResult = r;
    // Also catches an empty span, so the division by n below never sees zero.
    if (out.MaxResult == 0) return out;

    const int n = static_cast<int>(results.size());
    // Whole-number division: 427 pixels for 4 players give columns of 106, and the last 3 pixels
    // on the right stay empty.
    out.columnWidth = panelW / n;
    out.baseLine = panelH - labelRows * labelH;
    const long double b = out.baseLine;
    for (int i = 0; i < n; ++i) {
        const long double share = static_cast<long double>(results[i]) / out.MaxResult;
        // With a base line of 259 and results 2 and 1, the shares 1 and 0.5 give heights 259 and
        // 130 (129.5 goes to the even neighbour), so the tops are 0 and 129.
        const int top = out.baseLine - static_cast<int>(engine::roundHalfEven(share * b));
        const int left = out.columnWidth * i;
        out.bars.emplace_back(left, top, out.columnWidth, out.baseLine - top);
        out.labelOrigins.emplace_back(left, out.baseLine + i % labelRows * labelH);
    }
    return out;
}

QString formatResult(double value) {
    // QString::number ignores the locale, unlike printf after setlocale.
    return QString::number(value, 'f', kFullDecimals);
}

ResultLabelPlan planResultLabels(std::span<const double> results, int columnWidth,
                                 const std::function<int(const QString&)>& textWidth) {
    ResultLabelPlan plan;
    // Decimals are given up before a second row is tried. With digits 6 pixels wide, a point of 3
    // and columns of 40, the room is 37: 0.12345678 needs 57, five decimals need 39, four need 33,
    // so one row with four decimals wins.
    for (plan.rows = 1; plan.rows <= 2; ++plan.rows) {
        const int room = plan.rows * columnWidth - kResultLabelGap;
        for (plan.decimals = kFullDecimals; plan.decimals >= 0; --plan.decimals) {
            plan.texts.clear();
            bool fit = true;
            for (double r : results) {
                // Added even after an earlier text failed to fit; the fallback after the loops
                // relies on a complete list of whole-number texts from the last round.
                plan.texts.push_back(QString::number(r, 'f', plan.decimals));
                fit = fit && textWidth(plan.texts.back()) <= room;
            }
            if (fit) {
                plan.shortened = plan.decimals < kFullDecimals;
                return plan;
            }
        }
    }
    // The loops end with rows at 3 and decimals at -1; these lines set them back to what the texts
    // still hold.
    plan.rows = 2;
    plan.decimals = 0;
    plan.shortened = true;
    const int room = 2 * columnWidth - kResultLabelGap;
    const QString ellipsis(QChar(0x2026));
    for (QString& text : plan.texts) {
        if (textWidth(text) <= room) continue;
        while (!text.isEmpty() && textWidth(text + ellipsis) > room) text.chop(1);
        // Columns too narrow even for the ellipsis stay blank; the hint tells.
        if (textWidth(text + ellipsis) <= room) text += ellipsis;
    }
    return plan;
}

ResultBar::ResultBar(QWidget* parent, const QColor& fill) : QWidget(parent), fill_(fill) {}

void ResultBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fill_);
    // The outline lies inside the bar, as a bar of width w covers exactly w pixels.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TResultForm::TResultForm(QWidget* owner, const engine::GameState& state)
    : QWidget(owner, Qt::Window), state_(state), panel_(new QWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Ergebnisse"));
    // Set before the labels exist, so that they inherit the font and adjustSize measures with it.
    setFont(support::pixelFont(QStringLiteral("Arial"), 10));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    panel_->setObjectName(QStringLiteral("Panel"));
    // The number of players is fixed here: playerCount() counts the labels, so a later change of
    // PlayerCount in the state cannot make ShowResults index past them.
    const int n = std::clamp(state.PlayerCount, 0, engine::kMaxPlayers);
    for (int p = 1; p <= n; ++p) {
        const QString name = QString::fromStdString(state.PlayerNames[p]);
        names_.push_back(name);
        auto* label = new QLabel(panel_);
        label->setObjectName(QStringLiteral("ResultLabel%1").arg(p));
        label->setToolTip(name);
        label->setText(formatResult(0));
        label->adjustSize();
        ResultLabels.push_back(label);
        auto* bar = new ResultBar(panel_, toQColor(state.Colors[p]));
        bar->setObjectName(QStringLiteral("ResultBar%1").arg(p));
        bar->setToolTip(name);
        // Until the first layout a bar has no size and shows nothing.
        bar->setGeometry(0, 0, 0, 0);
        ResultBars.push_back(bar);
    }
    move(kScreenPosition);
    resize(kClientSize);
    // A hidden widget gets its resize event no earlier than when it is shown, so the panel is
    // sized here for a ShowResults that comes first.
    panel_->setGeometry(rect());
}

void TResultForm::ShowResults(std::int32_t games) {
    setWindowTitle(QStringLiteral("Ergebnisse von %1 Spielen").arg(games));
    const int n = playerCount();
    if (n == 0) return;

    // A view of the live results, not a copy; players count from 1 in the state and from 0 in the
    // span.
    const std::span<const double> results(&state_.AllResult[1], static_cast<std::size_t>(n));
    const QLabel& measure = *ResultLabels[0];
    const ResultLabelPlan plan = planResultLabels(
        results, panel_->width() / n,
        [&measure](const QString& text) { return measure.fontMetrics().horizontalAdvance(text); });
    for (int i = 0; i < n; ++i) {
        QLabel& label = *ResultLabels[i];
        label.setText(plan.texts[i]);
        label.adjustSize();
        // A shortened text leaves the exact value to the hint.
        label.setToolTip(plan.shortened ? names_[i] + QLatin1Char('\n') + formatResult(results[i])
                                        : names_[i]);
    }

    const ResultChartLayout chart = layoutResultBars(panel_->width(), panel_->height(),
                                                     ResultLabels[0]->height(), results, plan.rows);
    // Remembered even when 0, which tells resizeEvent that there is no chart to lay out again.
    maxResult_ = chart.MaxResult;
    // Without a positive result labels and bars keep their places.
    if (chart.bars.empty()) return;
    for (int i = 0; i < n; ++i) {
        ResultLabels[i]->move(chart.labelOrigins[i]);
        ResultBars[i]->setGeometry(chart.bars[i]);
    }
}

void TResultForm::bringUp(bool toFront) {
    const bool appears = isHidden();
    show();
    if (toFront)
        // show() leaves a window that is already visible wherever it is in the stack,
        // perhaps behind the main window.
        raise();
    else if (appears)
        // A window manager may map a new window above all others, a modal box or
        // another program's window among them, whatever focus the window asks for.
        lower();
}

// A p outside 1..playerCount() makes at() throw; 0 wraps round to a huge index and throws too.
QRect TResultForm::labelGeometry(int p) const { return ResultLabels.at(p - 1)->geometry(); }

QString TResultForm::labelText(int p) const { return ResultLabels.at(p - 1)->text(); }

QRect TResultForm::barGeometry(int p) const { return ResultBars.at(p - 1)->geometry(); }

void TResultForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    panel_->setGeometry(rect());
    // Must follow the panel's new geometry, from which ShowResults takes its sizes; the texts are
    // planned again too, as wider columns may hold more decimals.
    if (maxResult_ != 0) ShowResults();
}

}  // namespace ui
