/*
 * Answers questions about the machine by asking the platform object, the primary screen or the
 * clock meter, and turns a missing memory, disk or resource figure into -1 and a missing name into
 * an empty text. Private helpers take a member pointer, so one function can serve several fields
 * of a record. Separately, an event filter on the owner window accepts drags of local files and
 * stores the names of a drop before the callback runs. The platform object is held by reference
 * and must outlive the component.
 */
#include "support/widgets/sys_comp.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

namespace support {

namespace {

// The local files a drag carries, in the order it lists them.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        // Web links and other URLs that name no local file are left out, so a mixed drag yields
        // just its files and a drag of links alone yields an empty list.
        if (url.isLocalFile()) files.append(url.toLocalFile());
    }
    return files;
}

// At most n characters (code points, so no character is split).
QString cutToCharacters(const QString& text, int n) {
    // Counting is done in UCS-4 because a character outside the basic plane takes two QString
    // units, and a cut by units could leave half a surrogate pair. With n = 2, an emoji followed
    // by "ab" becomes the emoji and "a".
    QList<uint> characters = text.toUcs4();
    if (characters.size() <= n) return text;
    characters.resize(n);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), n);
}

}  // namespace

TSystem::TSystem(QObject* owner, const PlatformQueries& platform, std::unique_ptr<ClockMeter> meter)
    : platform_(platform), meter_(std::move(meter)) {
    // The cast gives null for a missing owner as well as for one that is no widget, so both end up
    // without a filter.
    auto* widget = qobject_cast<QWidget*>(owner);
    if (widget != nullptr && widget->isWindow()) {
        form_ = widget;
        form_->setAcceptDrops(true);
        form_->installEventFilter(this);
    }
}

// form_ is a QPointer and turns null once the window is destroyed, so the test also covers a
// component that outlives its form.
TSystem::~TSystem() {
    // Dropping stays switched on for the form, as it was, but nothing is collected now.
    if (form_) form_->removeEventFilter(this);
}

bool TSystem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event
                // types.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (!localFiles(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
                break;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList files = localFiles(drop->mimeData());
                // A drop without local files leaves the list of the previous drop in place and
                // does not call back.
                if (files.isEmpty()) break;
                files_.clear();
                for (const QString& file : files)
                    files_.append(cutToCharacters(file, kMaxDroppedName));
                drop->acceptProposedAction();
                // The callback gets a reference to files_, which is already refilled, so
                // DroppedFiles() gives the same names from inside it. Calling an empty
                // std::function would throw, hence the test.
                if (OnDragDrop) OnDragDrop(files_);
                break;
            }
            default:
                break;
        }
    }
    // The form's own handlers still see every event, drops included.
    return false;
}

std::int32_t TSystem::ColorCount() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? paletteSize(screen->depth()) : 0;
}

// The whole status is fetched for a single field, so two figures read one after the other can stem
// from different moments.
std::int32_t TSystem::memoryFigure(std::uint64_t MemoryStatus::*field) const {
    const auto status = platform_.memoryStatus();
    return status ? clampToInt32((*status).*field) : -1;
}

std::int64_t TSystem::wideMemoryFigure(std::uint64_t MemoryStatus::*field) const {
    const auto status = platform_.memoryStatus();
    return status ? wideByteCount((*status).*field) : -1;
}

std::int64_t TSystem::AvailPhysMemory64() const {
    return wideMemoryFigure(&MemoryStatus::availPhys);
}
std::int64_t TSystem::AvailPageFile64() const {
    return wideMemoryFigure(&MemoryStatus::availPageFile);
}

std::int32_t TSystem::TotalPhysMemory() const { return memoryFigure(&MemoryStatus::totalPhys); }
std::int32_t TSystem::AvailPhysMemory() const { return memoryFigure(&MemoryStatus::availPhys); }
std::int32_t TSystem::TotalPageFile() const { return memoryFigure(&MemoryStatus::totalPageFile); }
std::int32_t TSystem::AvailPageFile() const { return memoryFigure(&MemoryStatus::availPageFile); }
std::int32_t TSystem::TotalVirtualMemory() const {
    return memoryFigure(&MemoryStatus::totalVirtual);
}
std::int32_t TSystem::AvailVirtualMemory() const {
    return memoryFigure(&MemoryStatus::availVirtual);
}

std::int32_t TSystem::MemoryLoad() const {
    const auto status = platform_.memoryStatus();
    return status ? clampToInt32(status->memoryLoad) : -1;
}

std::int32_t TSystem::resources(int kind) const {
    return platform_.freeResources(kind).value_or(-1);
}
std::int32_t TSystem::FreeSystemRes() const { return resources(kSystemResources); }
std::int32_t TSystem::FreeGDIRes() const { return resources(kGdiResources); }
std::int32_t TSystem::FreeUserRes() const { return resources(kUserResources); }

std::string TSystem::WindowsDirectory() const { return platform_.windowsDirectory(); }
std::string TSystem::SystemDirectory() const { return platform_.systemDirectory(); }
std::string TSystem::TempDirectory() const { return platform_.tempDirectory(); }

std::int32_t TSystem::diskFigure(const std::string& directory,
                                 std::uint64_t DiskSpace::*field) const {
    const auto space = platform_.diskSpace(directory);
    return space ? clampToInt32((*space).*field) : -1;
}

std::int32_t TSystem::TempDiskSize() const {
    return diskFigure(TempDirectory(), &DiskSpace::total);
}
std::int32_t TSystem::TempFreeDisk() const { return diskFigure(TempDirectory(), &DiskSpace::free); }
std::int32_t TSystem::WindowsDiskSize() const {
    return diskFigure(WindowsDirectory(), &DiskSpace::total);
}
std::int32_t TSystem::WindowsFreeDisk() const {
    return diskFigure(WindowsDirectory(), &DiskSpace::free);
}

// A query that yields nothing and a name that is really empty look the same to the caller.
std::string TSystem::UserName() const { return platform_.userName().value_or(""); }
std::string TSystem::CompanyName() const { return platform_.registeredOrganization().value_or(""); }
std::string TSystem::ComputerName() const { return platform_.computerName().value_or(""); }

std::string TSystem::ProcessorType() const {
    return processorTypeText(platform_.processorInfo().processorType);
}
std::int32_t TSystem::ProcessorCount() const {
    return clampToInt32(platform_.processorInfo().count);
}

// -1 marks a component built without a meter, as opposed to the 0 a meter gives before its first
// measurement is done.
double TSystem::Mhz() { return meter_ ? meter_->mhz() : -1.0; }

std::int32_t TSystem::WinHiVersion() const { return clampToInt32(platform_.osVersion().major); }
std::int32_t TSystem::WinLoVersion() const { return clampToInt32(platform_.osVersion().minor); }
std::string TSystem::WinVersion() const { return winVersionText(platform_.osVersion()); }
std::string TSystem::WinMode() const { return winModeText(platform_.osVersion().platformId); }

}  // namespace support
