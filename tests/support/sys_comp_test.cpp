/*
 * Checks a component that reports figures about the machine and collects the files dropped on its
 * owner form. The figure tests give TSystem a FakePlatform, whose answers a test may change even
 * after construction, because the component asks again on each call; the platform is declared
 * first so that it outlives the component. Missing answers turn into -1 or empty text, and figures
 * too large for the return type are capped. The drop tests send Qt events through drop() and
 * compare DroppedFiles with what OnDragDrop received.
 */
#include "support/widgets/sys_comp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <limits>

using namespace support;

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Answers fixed in the test.
class FakePlatform : public PlatformQueries {
public:
    // In order: load, then total and available for physical memory, page file and virtual memory.
    // The 2 GiB page file is 2^31 bytes, just one more than a signed 32-bit number holds, so it
    // tests the edge of the clamping.
    std::optional<MemoryStatus> memory =
        MemoryStatus{42, 16 * kGiB, 184 * 1024 * 1024, 2 * kGiB, 1024, 128 * 1024 * kGiB, 0};
    std::optional<DiskSpace> disk = DiskSpace{3 * kGiB, 1000};
    std::optional<std::int32_t> resourcesFree;
    std::optional<std::string> host = "board";

    std::optional<MemoryStatus> memoryStatus() const override { return memory; }
    std::string windowsDirectory() const override { return "/"; }
    std::string systemDirectory() const override { return "/usr/lib"; }
    std::string tempDirectory() const override { return "/tmp/"; }
    std::optional<DiskSpace> diskSpace(const std::string& dir) const override {
        // Other directories get no answer, so a TSystem that asked about the wrong one would
        // report -1 and fail the disk checks.
        return dir == "/" || dir == "/tmp/" ? disk : std::nullopt;
    }
    std::optional<std::string> userName() const override { return std::nullopt; }
    std::optional<std::string> computerName() const override { return host; }
    std::optional<std::string> registeredOrganization() const override { return std::nullopt; }
    // The low 16 bits of the build, 0x03B6, are 950; the high ones repeat version 4.0. WinVersion
    // must drop the high half to give "4.0.950".
    OsVersion osVersion() const override { return {4, 0, 0x0400'03B6u, 3}; }
    ProcessorInfo processorInfo() const override { return {8664, 2}; }
    // Gives the same answer for every kind of resource, so the tests show that the figure is
    // passed on, not which kind was asked for.
    std::optional<std::int32_t> freeResources(int) const override { return resourcesFree; }
};

// A form that records the drops its own handler sees.
class Form : public QWidget {
public:
    int dropsSeen = 0;

protected:
    // Leaves the event's accepted state alone, so the form does not itself cause the acceptance
    // that drop() reports.
    void dropEvent(QDropEvent*) override { ++dropsSeen; }
};

// The caller owns the result. An entry that starts with a slash becomes a local file URL; any
// other is taken as a complete URL, which lets a test mix in web addresses.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(p.startsWith("/") ? QUrl::fromLocalFile(p) : QUrl(p));
    data->setUrls(urls);
    return data;
}

// Drags paths onto target and drops them there, as the window system does; whether the
// drop was accepted.
bool drop(QWidget& target, const QStringList& paths) {
    // The events only borrow this pointer, so the data has to live until both have been delivered.
    std::unique_ptr<QMimeData> data(filesData(paths));
    // The enter event has to come first: QApplication passes a drop on to the widget that accepted
    // the drag when it entered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

TEST(TSystem, FiguresBeyond32BitsAreClampedNotNegative) {
    FakePlatform platform;
    TSystem system(nullptr, platform);
    EXPECT_EQ(system.TotalPhysMemory(), kMax);
    EXPECT_EQ(system.AvailPhysMemory(), 184 * 1024 * 1024);
    EXPECT_EQ(system.TotalPageFile(), kMax);
    EXPECT_EQ(system.AvailPageFile(), 1024);
    EXPECT_EQ(system.TotalVirtualMemory(), kMax);
    // An available figure of 0 is a real answer and must not turn into the -1 of a failed query.
    EXPECT_EQ(system.AvailVirtualMemory(), 0);
    EXPECT_EQ(system.MemoryLoad(), 42);
    EXPECT_EQ(system.TempDiskSize(), kMax);
    EXPECT_EQ(system.TempFreeDisk(), 1000);
    EXPECT_EQ(system.WindowsDiskSize(), kMax);
    EXPECT_EQ(system.WindowsFreeDisk(), 1000);
}

// The 32-bit figures stop at 2 GiB; the whole ones that the info box shows do not.
TEST(TSystem, FreeMemoryFiguresAlsoComeWhole) {
    FakePlatform platform;
    platform.memory->availPhys = 22 * kGiB;
    platform.memory->availPageFile = 3 * kGiB;
    TSystem system(nullptr, platform);
    EXPECT_EQ(system.AvailPhysMemory(), kMax);
    EXPECT_EQ(system.AvailPhysMemory64(), std::int64_t{22} << 30);
    EXPECT_EQ(system.AvailPageFile(), kMax);
    EXPECT_EQ(system.AvailPageFile64(), std::int64_t{3} << 30);

    // Beyond any machine's memory the figure is capped, so that two of them still add.
    platform.memory->availPhys = platform.memory->availPageFile = ~std::uint64_t{0};
    // Each figure is capped at half the 64-bit maximum, so the sum of two is at most the maximum
    // less one and cannot overflow.
    EXPECT_EQ(system.AvailPhysMemory64(), std::numeric_limits<std::int64_t>::max() / 2);
    EXPECT_GT(system.AvailPhysMemory64() + system.AvailPageFile64(), 0);

    platform.memory.reset();
    EXPECT_EQ(system.AvailPhysMemory64(), -1);
    EXPECT_EQ(system.AvailPageFile64(), -1);
}

TEST(TSystem, FailedQueriesGiveMinusOneOrEmptyText) {
    FakePlatform platform;
    // The resource figures, user name and organization are already empty in the fake, so these
    // three are all that is left to take away.
    platform.memory.reset();
    platform.disk.reset();
    platform.host.reset();
    TSystem system(nullptr, platform);
    for (std::int32_t figure :
         {system.TotalPhysMemory(), system.AvailPhysMemory(), system.TotalPageFile(),
          system.AvailPageFile(), system.TotalVirtualMemory(), system.AvailVirtualMemory(),
          system.MemoryLoad(), system.TempDiskSize(), system.TempFreeDisk(),
          system.WindowsDiskSize(), system.WindowsFreeDisk(), system.FreeSystemRes(),
          system.FreeGDIRes(), system.FreeUserRes()}) {
        EXPECT_EQ(figure, -1);
    }
    EXPECT_EQ(system.UserName(), "");
    EXPECT_EQ(system.ComputerName(), "");
    EXPECT_EQ(system.CompanyName(), "");
}

TEST(TSystem, ResourceFiguresPassThroughWhereTheSystemHasThem) {
    FakePlatform platform;
    platform.resourcesFree = 40;
    TSystem system(nullptr, platform);
    EXPECT_EQ(system.FreeSystemRes(), 40);
    EXPECT_EQ(system.FreeGDIRes(), 40);
    EXPECT_EQ(system.FreeUserRes(), 40);
}

TEST(TSystem, VersionProcessorAndFixedTexts) {
    FakePlatform platform;
    TSystem system(nullptr, platform);
    EXPECT_EQ(system.WinVersion(), "4.0.950");
    EXPECT_EQ(system.WinHiVersion(), 4);
    EXPECT_EQ(system.WinLoVersion(), 0);
    EXPECT_EQ(system.WinMode(), "");  // platform id 3 is not in the table
    EXPECT_EQ(system.ProcessorType(), "");
    EXPECT_EQ(system.ProcessorCount(), 2);
    EXPECT_EQ(system.DosVersion(), "7.0 (?)");
    EXPECT_TRUE(system.Coprocessor());
    EXPECT_EQ(system.WindowsDirectory(), "/");
    EXPECT_EQ(system.TempDirectory(), "/tmp/");
    EXPECT_EQ(system.ComputerName(), "board");
}

TEST(TSystem, OnThisSystemNoResourcesNoCompanyNoPlatformText) {
    // Without a platform argument the real system answers, so the checks are limited to what does
    // not vary between machines.
    TSystem system;
    EXPECT_EQ(system.FreeSystemRes(), -1);
    EXPECT_EQ(system.FreeGDIRes(), -1);
    EXPECT_EQ(system.FreeUserRes(), -1);
    EXPECT_EQ(system.CompanyName(), "");
    EXPECT_EQ(system.WinMode(), "");
    EXPECT_LE(system.ComputerName().size(), 15u);
    EXPECT_EQ(system.ColorCount(), 0);  // the offscreen screen has 32 bits per pixel
    // A failed query would give -1, so this also shows that the memory figures could be read.
    EXPECT_GE(system.MemoryLoad(), 0);
    EXPECT_LE(system.MemoryLoad(), 100);
}

TEST(TSystem, HideIsStored) {
    TSystem system;
    EXPECT_FALSE(system.Hide());
    system.SetHide(true);
    EXPECT_TRUE(system.Hide());
}

TEST(TSystem, MhzDoesNotWaitForTheMeasurement) {
    FakePlatform platform;
    // The measurement would last an hour, so a call that waited for it would hang the test. 0.0
    // means no result yet, -1.0 that there is no cycle counter at all.
    TSystem withCounter(
        nullptr, platform,
        std::make_unique<ClockMeter>([] { return std::uint64_t{0}; }, std::chrono::hours(1)));
    EXPECT_EQ(withCounter.Mhz(), 0.0);
    TSystem withoutCounter(nullptr, platform, std::make_unique<ClockMeter>(std::nullopt));
    EXPECT_EQ(withoutCounter.Mhz(), -1.0);
}

TEST(TSystem, DropOnFormFillsListCallsHandlerOnceAndOwnerStillSeesIt) {
    Form form;
    TSystem system(&form);
    // The form never asks for drops itself; constructing the component with it as owner turns them
    // on.
    EXPECT_TRUE(form.acceptDrops());
    std::vector<QStringList> calls;
    system.OnDragDrop = [&](const QStringList& files) { calls.push_back(files); };

    EXPECT_TRUE(drop(form, {"/home/a/eins.txt", "/home/a/zwei.txt", "/tmp/drei"}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QStringList({"/home/a/eins.txt", "/home/a/zwei.txt", "/tmp/drei"}));
    EXPECT_EQ(system.DroppedFiles(), calls[0]);
    // The component does not swallow the event: the form's own handler runs too, once per drop.
    EXPECT_EQ(form.dropsSeen, 1);

    // The next drop refills the list.
    EXPECT_TRUE(drop(form, {"/x/vier"}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(system.DroppedFiles(), QStringList({"/x/vier"}));
    EXPECT_EQ(form.dropsSeen, 2);
}

TEST(TSystem, DropWithoutHandlerStillFillsListAndIsAccepted) {
    Form form;
    TSystem system(&form);
    // OnDragDrop is left unset here; the list is filled whether or not anyone listens.
    EXPECT_TRUE(drop(form, {"/a", "/b"}));
    EXPECT_EQ(system.DroppedFiles(), QStringList({"/a", "/b"}));
}

TEST(TSystem, DropKeepsLocalFilesOnlyAndCutsLongNames) {
    Form form;
    TSystem system(&form);
    const QString longName = "/" + QString(300, QChar(0x00E4));  // "ä": two bytes each in UTF-8
    EXPECT_TRUE(drop(form, {"https://example.org/page", longName, "/c"}));
    ASSERT_EQ(system.DroppedFiles().size(), 2);
    // The limit counts UTF-16 units, not bytes: the name is 301 units long but takes 601 bytes in
    // UTF-8. The web address is left out, so this name comes first.
    EXPECT_EQ(system.DroppedFiles()[0], longName.left(TSystem::kMaxDroppedName));
    EXPECT_EQ(system.DroppedFiles()[1], "/c");

    // A drag without any local file is no file drop.
    int calls = 0;
    system.OnDragDrop = [&](const QStringList&) { ++calls; };
    drop(form, {"https://example.org/other"});
    EXPECT_EQ(calls, 0);
    // The refused drag leaves the list of the drop before it untouched.
    EXPECT_EQ(system.DroppedFiles().size(), 2);
}

TEST(TSystem, OwnerThatIsNoFormGetsNoDropHandling) {
    Form form;
    // Declared after its parent and so destroyed before it; the other way round, the form would
    // try to delete an object on the stack.
    QWidget child(&form);
    TSystem onChild(&child);
    QObject plain;
    TSystem onObject(&plain);
    TSystem withoutOwner;
    EXPECT_FALSE(child.acceptDrops());
    int calls = 0;
    // None of these owners counts as a form: one is a widget inside another, one is no widget, and
    // one is absent.
    for (TSystem* s : {&onChild, &onObject, &withoutOwner}) {
        s->OnDragDrop = [&](const QStringList&) { ++calls; };
    }
    drop(child, {"/a"});
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(onChild.DroppedFiles().isEmpty());
}

TEST(TSystem, DestroyedComponentNoLongerCollects) {
    Form form;
    int calls = 0;
    {
        TSystem system(&form);
        system.OnDragDrop = [&](const QStringList&) { ++calls; };
    }
    // The form outlives the component, so a drop arriving now must not reach the handler or list
    // of the destroyed object.
    drop(form, {"/a"});
    EXPECT_EQ(calls, 0);
}
