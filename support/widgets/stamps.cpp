/*
 * Writes a packed date-and-time number as text and shows it in a label. SetDisplay() asks for the
 * file's number anew, passes it to timeStampText() with the default locale and sets the result.
 * Construction ends in that same call, so a new label has its text at once.
 */
#include "support/widgets/stamps.h"

#include <QDate>
#include <QTime>

#include "support/core/dos_date_time.h"
#include "support/core/executable_path.h"

namespace support {

namespace {

// The locale's long time format without its time-zone field ("t"), which the packed
// number does not carry.
QString timeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        // A quote opens or closes literal text, in which a t is kept: "h 't' t" becomes "h 't'".
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        result += c;
    }
    return result.simplified();
}

}  // namespace

QString timeStampText(std::int32_t packed, TTimeStampDisplayType display, const QLocale& locale) {
    if (display == dtNumber) return QString::number(packed);
    const auto parts = unpackDosDateTime(packed);
    if (!parts) return {};
    const QDate date(parts->year, parts->month, parts->day);
    const QTime time(parts->hour, parts->minute, parts->second);
    // Fields that form no real moment, such as 30 February, give an empty text.
    if (!date.isValid() || !time.isValid()) return {};
    QString text = locale.toString(date, QLocale::ShortFormat);
    if (time != QTime(0, 0)) text += u' ' + locale.toString(time, timeFormatWithoutZone(locale));
    return text;
}

TTimeStamp::TTimeStamp(QWidget* parent) : TTimeStamp(parent, runningExecutablePath()) {}

TTimeStamp::TTimeStamp(QWidget* parent, std::string filePath)
    : QLabel(parent), filePath_(std::move(filePath)) {
    SetDisplay(dtString);
}

void TTimeStamp::SetDisplay(TTimeStampDisplayType value) {
    display_ = value;
    setText(timeStampText(fileDosDateTime(filePath_), display_, QLocale()));
}

}  // namespace support
