#pragma once
// TSystem: answers questions about the machine and the operating system, each worked
// out anew at every read, and collects the names of files dropped onto its owner.
//
// On this platform (see support/core/platform_linux.h for the choices):
// - FreeSystemRes, FreeGDIRes and FreeUserRes are -1: there is no such resource figure.
// - CompanyName is empty: there is no registry of the organisation.
// - WinMode is empty: the platform is none of the table's.
// - Memory and disk figures beyond the 32-bit range give INT32_MAX; every memory figure
//   is -1 when the system gives none. The two free-memory figures are also given whole.
// - ColorCount is the screen's palette size: 0 on a screen of more than 8 bits.
// - Mhz never blocks: see ClockMeter. It is 0 until the first measurement, about half a
//   second after the first read, has finished.
// - Hide is stored and has no effect: a Qt application has no window of its own apart
//   from its forms.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/core/clock_meter.h"
#include "support/core/platform_linux.h"
#include "support/core/system_queries.h"

namespace support {

// Called once per drop with the list of dropped file names (the component's own list,
// refilled by the next drop). It runs inside the owner's event handling and must not
// throw.
using TDragDropEvent = std::function<void(const QStringList& files)>;

class TSystem : public QObject {
    Q_OBJECT

public:
    // Name length a dropped file name is cut to.
    static constexpr int kMaxDroppedName = 254;

    // When owner is a form (a top-level widget), files dropped onto it are collected;
    // any other owner, or none, gets no drop handling. The owner is not a Qt parent: the
    // owner keeps the component as a member and destroys it.
    explicit TSystem(QObject* owner = nullptr, const PlatformQueries& platform = systemPlatform(),
                     std::unique_ptr<ClockMeter> meter = std::make_unique<ClockMeter>());
    ~TSystem() override;

    TDragDropEvent OnDragDrop;
    // The names of the last drop.
    const QStringList& DroppedFiles() const { return files_; }

    std::int32_t ColorCount() const;
    bool Hide() const { return hide_; }
    void SetHide(bool value) { hide_ = value; }

    std::int32_t TotalPhysMemory() const;
    std::int32_t AvailPhysMemory() const;
    std::int32_t TotalPageFile() const;
    std::int32_t AvailPageFile() const;
    std::int32_t TotalVirtualMemory() const;
    std::int32_t AvailVirtualMemory() const;
    // AvailPhysMemory and AvailPageFile as whole byte counts (see wideByteCount), for
    // the figures shown to the user, which the 32-bit ones cut at 2 GiB; -1 when the
    // system gives none.
    std::int64_t AvailPhysMemory64() const;
    std::int64_t AvailPageFile64() const;
    std::int32_t MemoryLoad() const;
    std::int32_t FreeSystemRes() const;
    std::int32_t FreeGDIRes() const;
    std::int32_t FreeUserRes() const;
    std::string WindowsDirectory() const;
    std::string SystemDirectory() const;
    std::string TempDirectory() const;
    std::int32_t TempDiskSize() const;
    std::int32_t TempFreeDisk() const;
    std::int32_t WindowsDiskSize() const;
    std::int32_t WindowsFreeDisk() const;
    std::string UserName() const;
    std::string CompanyName() const;
    std::string ComputerName() const;
    bool Coprocessor() const { return true; }
    std::string ProcessorType() const;
    std::int32_t ProcessorCount() const;
    // The last measured processor clock in MHz; starts the next measurement.
    double Mhz();
    std::string DosVersion() const { return "7.0 (?)"; }
    std::int32_t WinHiVersion() const;
    std::int32_t WinLoVersion() const;
    std::string WinVersion() const;
    std::string WinMode() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int32_t memoryFigure(std::uint64_t MemoryStatus::*field) const;
    std::int64_t wideMemoryFigure(std::uint64_t MemoryStatus::*field) const;
    std::int32_t diskFigure(const std::string& directory, std::uint64_t DiskSpace::*field) const;
    std::int32_t resources(int kind) const;

    const PlatformQueries& platform_;
    std::unique_ptr<ClockMeter> meter_;
    QPointer<QWidget> form_;
    QStringList files_;
    bool hide_ = false;
};

}  // namespace support
