#pragma once
// TTimeStamp: a label showing when the running program's executable was last written,
// as a date-and-time text or as the packed number of that moment (dos_date_time.h).
// Its text follows only from Display and is worked out at construction and whenever
// Display is written; it does not follow later changes of the file.

#include <QLabel>
#include <QLocale>
#include <cstdint>
#include <string>

namespace support {

enum TTimeStampDisplayType : std::uint8_t { dtString = 0, dtNumber = 1 };

// The text for a packed number: dtNumber the number in decimal; dtString the locale's
// short date, a blank and its long time without the time zone, the time left out at
// exactly midnight. A number that names no time (-1 when the file could not be read)
// gives an empty dtString text.
QString timeStampText(std::int32_t packed, TTimeStampDisplayType display, const QLocale& locale);

class TTimeStamp : public QLabel {
    Q_OBJECT

public:
    // Shows the running program's executable.
    explicit TTimeStamp(QWidget* parent = nullptr);
    // Shows the file at filePath instead.
    TTimeStamp(QWidget* parent, std::string filePath);

    TTimeStampDisplayType Display() const { return display_; }
    void SetDisplay(TTimeStampDisplayType value);

private:
    // The text is not to be set from outside.
    using QLabel::setText;

    std::string filePath_;
    TTimeStampDisplayType display_ = dtString;
};

}  // namespace support
