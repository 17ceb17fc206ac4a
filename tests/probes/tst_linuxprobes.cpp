// The Linux probe layer on fixture trees of /proc and /sys, plus the probes
// of the own process that need no display.

#include "DesktopEntries.h"
#include "LinuxCpuInfo.h"
#include "LinuxDmiInfo.h"
#include "LinuxMemInfo.h"
#include "PciGraphicsAdapters.h"
#include "ProcessModules.h"
#include "ProcessTable.h"
#include "Utils.h"
#include "WindowDeviceInfo.h"
#include "X11WindowTitles.h"

#include "support/TestSupport.h"

#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

#include <memory>
#include <vector>

using Files = QMap<QString, QByteArray>;
// QTest stores each row's value in a QVariant, so the map needs a metatype before addColumn<Files>
// and QFETCH can use it. The alias is needed too: the comma inside QMap<QString, QByteArray> would
// split the macro's argument.
Q_DECLARE_METATYPE(Files)

namespace {

// Writes a fixture tree (relative path -> content) under a fresh folder.
void writeTree(const QTemporaryDir& dir, const Files& files)
{
    // Keys are relative, so the same map can be written under any temporary root. A failed write
    // is reported with the key of the file concerned.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY2(TestSupport::writeFile(dir.filePath(it.key()), it.value()), qPrintable(it.key()));
}

// Topology files of one processor.
void addCpu(Files& files, int cpu, int package, int core)
{
    // The paths have no leading slash because the probes under test take a root folder and find
    // sys/ and proc/ below it.
    const QString base = QStringLiteral("sys/devices/system/cpu/cpu%1/topology/").arg(cpu);
    // The trailing newline copies what the kernel writes, so a reader has to cope with it before
    // turning the text into a number.
    files.insert(base + "physical_package_id", QByteArray::number(package) + "\n");
    files.insert(base + "core_id", QByteArray::number(core) + "\n");
}

// Builds the text of proc/cpuinfo for machines without a usable sys tree. The thread count shows
// up in the number of blocks alone, since no block has a "siblings" or "core id" line. For (2, 4,
// 2) this gives 16 blocks, eight for each physical id, and each says "cpu cores: 4".
QByteArray cpuinfoBlocks(int packages, int coresPerPackage, int threadsPerCore)
{
    QByteArray text;
    // Runs on across packages, as the kernel's numbering does, so the second package of (2, 4, 2)
    // starts at processor 8.
    int processor = 0;
    for (int p = 0; p < packages; ++p)
        for (int c = 0; c < coresPerPackage * threadsPerCore; ++c)
            text += "processor\t: " + QByteArray::number(processor++) + "\nphysical id\t: "
                + QByteArray::number(p) + "\ncpu cores\t: " + QByteArray::number(coresPerPackage) + "\n\n";
    return text;
}

// Files of one fake process under proc/<pid>/.
void addProcess(Files& files, int pid, const QByteArray& comm, uint uid, char state = 'S',
                const QByteArray& cmdline = QByteArray())
{
    // One process is four files: comm, status, stat and cmdline. Tests can replace a single one
    // afterwards by inserting the same key again.
    const QString base = QStringLiteral("proc/%1/").arg(pid);
    files.insert(base + "comm", comm + "\n");
    // The four Uid fields are real, effective, saved and file system uid. The last two are 0
    // whatever uid is passed, so a reader that took the wrong field would see root instead of the
    // owner.
    files.insert(base + "status", "Name:\t" + comm + "\nState:\t" + QByteArray(1, state) + "\nUid:\t"
                     + QByteArray::number(uid) + "\t" + QByteArray::number(uid) + "\t0\t0\n");
    // Fields follow the order of proc/<pid>/stat, with the start time as field 22. It is 1000 +
    // pid, so process 13 starts at 1013 and no two fixtures with different pids share a value.
    files.insert(base + "stat", QByteArray::number(pid) + " (" + comm + ") " + QByteArray(1, state)
                     + " 1 1 1 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(1000 + pid)
                     + " 1000 100\n");
    // A null cmdline means "use the default", which is the name as the one argument, ended by a
    // NUL. The test is isNull and not isEmpty, so an empty but non-null array is written as it
    // stands.
    files.insert(base + "cmdline", cmdline.isNull() ? comm + QByteArray(1, '\0') : cmdline);
}

// Indentation carries the meaning: vendors start in the first column, devices follow after one tab
// and subsystems after two. Device 1b80 stands under 10de, directly after the 8086 block, so a
// lookup that runs past the end of a vendor's block would find the wrong name. Vendor 1af4 is left
// out on purpose for the row on unlisted names.
const QByteArray kPciIds =
    "# pci.ids fixture\n"
    "#\tcomment line\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t67df  Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]\n"
    "8086  Intel Corporation\n"
    "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
    "\t\t1028 0869  Vostro 3470\n"
    "10de  NVIDIA Corporation\n"
    "\t1b80  GP104 [GeForce GTX 1080]\n"
    "\t\t1043 8591  GeForce GTX 1080\n"
    "1234  Technical Corp.\n"
    "\t1111  QEMU Virtual Video Controller\n"
    "C 03  Display controller\n"
    "\t00  VGA compatible controller\n";

// The numbers are passed as text with their 0x prefix, as sysfs shows them, which also lets a test
// store a value that is no number.
void addPciDevice(Files& files, const QString& address, const QByteArray& cls, const QByteArray& vendor,
                  const QByteArray& device)
{
    // The address is the folder name. The expected lists in the tests are in ascending address
    // order.
    const QString base = "sys/bus/pci/devices/" + address + "/";
    files.insert(base + "class", cls + "\n");
    files.insert(base + "vendor", vendor + "\n");
    files.insert(base + "device", device + "\n");
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each from the slot of
// the same name with _data, if there is one. All of them share one process, and so the Utils
// instance and the global title list. windowTitleList therefore has to run before anything else
// adds the assistant's title.
class TestLinuxProbes : public QObject
{
    Q_OBJECT
private slots:
    void cpuModelName_data();
    void cpuModelName();
    void cpuCounts_data();
    void cpuCounts();
    void cpuList_data();
    void cpuList();
    void memory_data();
    void memory();
    void vendor_data();
    void vendor();
    void adapters_data();
    void adapters();
    void adapterJoin_data();
    void adapterJoin();
    void encoderVendor_data();
    void encoderVendor();
    void processParsers_data();
    void processParsers();
    void processFind_data();
    void processFind();
    void modules_data();
    void modules();
    void captureHook();
    void desktopNames_data();
    void desktopNames();
    void installedAssistant();
    void windowTitleText_data();
    void windowTitleText();
    void windowTitleList();
    void windowTitlesFromThreads();
    void osInfo_data();
    void osInfo();
    void osInfoText();
    void screenInches_data();
    void screenInches();
    void noScreen();
};

void TestLinuxProbes::cpuModelName_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QString>("name");
    // The name is repeated for each logical processor, yet it must come back once.
    QTest::newRow("x86") << QByteArray("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                       "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nflags\t\t: fpu\n\n"
                                       "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n")
                         << QStringLiteral("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    // Without a "model name" line the Hardware line supplies the name, even though it belongs to
    // no processor block.
    QTest::newRow("arm hardware") << QByteArray("processor\t: 0\nBogoMIPS\t: 38.40\n\nHardware\t: BCM2835\n")
                                  << QStringLiteral("BCM2835");
    // Keys are case sensitive here: "Processor" holds a name, while "processor" is just the index.
    // Mixing them up would give "0".
    QTest::newRow("old arm processor") << QByteArray("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\n")
                                       << QStringLiteral("ARMv7 Processor rev 4 (v7l)");
    // An empty model name gives an empty result and must not fall through to the processor number
    // on the next line.
    QTest::newRow("empty model name") << QByteArray("model name\t:\nprocessor\t: 0\n") << QString();
    QTest::newRow("no file") << QByteArray() << QString();
}

void TestLinuxProbes::cpuModelName()
{
    QFETCH(QByteArray, cpuinfo);
    QFETCH(QString, name);
    QTemporaryDir root;
    // A null array stands for a missing file, so nothing is written for that row. An empty array
    // would create an empty file instead.
    if (!cpuinfo.isNull())
        writeTree(root, {{"proc/cpuinfo", cpuinfo}});
    QCOMPARE(LinuxCpuInfo(root.path()).modelName(), name);
}

void TestLinuxProbes::cpuCounts_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("logical");

    Files desktop;
    // cpu % 6 puts processors 0 and 6 on core 0, 1 and 7 on core 1, and so on: 12 logical
    // processors on 6 distinct cores.
    for (int cpu = 0; cpu < 12; ++cpu)
        addCpu(desktop, cpu, 0, cpu % 6);
    desktop.insert("sys/devices/system/cpu/online", "0-11\n");
    QTest::newRow("6 cores, 12 threads") << desktop << 6 << 12;

    // Core ids repeat on the second socket; both sockets count.
    Files twoSockets;
    // cpu / 4 picks the socket and cpu % 2 the core, which gives the pairs (0,0), (0,1), (1,0) and
    // (1,1). Counting core ids alone would find 2 cores instead of 4.
    for (int cpu = 0; cpu < 8; ++cpu)
        addCpu(twoSockets, cpu, cpu / 4, cpu % 2);
    twoSockets.insert("sys/devices/system/cpu/online", "0-7\n");
    QTest::newRow("two sockets") << twoSockets << 4 << 8;

    Files offline;
    addCpu(offline, 0, 0, 0);
    addCpu(offline, 1, 0, 1);
    // cpu2 has a folder but no topology files, as for a processor that is switched off. It must
    // add neither a core nor a logical processor.
    offline.insert("sys/devices/system/cpu/cpu2/online", "0\n");
    offline.insert("sys/devices/system/cpu/online", "0-1\n");
    QTest::newRow("offline cpu has no topology") << offline << 2 << 2;

    // There is no sys tree here, so the counts come from cpuinfo: 2 packages times 4 cores are 8,
    // and the 16 blocks are the logical processors. Taking "cpu cores" from one block alone would
    // give 4.
    Files cpuinfoOnly{{"proc/cpuinfo", cpuinfoBlocks(2, 4, 2)}};
    QTest::newRow("cpuinfo fallback, two packages") << cpuinfoOnly << 8 << 16;

    Files noHt{{"proc/cpuinfo", cpuinfoBlocks(1, 4, 1)}};
    QTest::newRow("cpuinfo fallback, one package") << noHt << 4 << 4;

    // Unknown counts are reported as 0, not as a guess of one processor.
    QTest::newRow("nothing readable") << Files() << 0 << 0;
}

void TestLinuxProbes::cpuCounts()
{
    QFETCH(Files, files);
    QFETCH(int, cores);
    QFETCH(int, logical);
    QTemporaryDir root;
    writeTree(root, files);
    // One object answers both questions, so neither call may spoil the other's result.
    const LinuxCpuInfo cpu(root.path());
    QCOMPARE(cpu.physicalCores(), cores);
    QCOMPARE(cpu.logicalProcessors(), logical);
}

void TestLinuxProbes::cpuList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("count");
    // Both ends of a range count, so 0-14 is 15 processors. The trailing newline is accepted.
    QTest::newRow("range") << QByteArray("0-14\n") << 15;
    QTest::newRow("single") << QByteArray("0") << 1;
    // 0-3 gives 4, 6 gives 1 and 8-9 gives 2, together 7.
    QTest::newRow("mixed") << QByteArray("0-3,6,8-9") << 7;
    // -1 means that the list could not be used, which keeps it apart from a real count. An empty,
    // a reversed and a non-numeric list are all treated this way.
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("reversed") << QByteArray("3-1") << -1;
    QTest::newRow("garbage") << QByteArray("a-b") << -1;
}

void TestLinuxProbes::cpuList()
{
    QFETCH(QByteArray, list);
    QFETCH(int, count);
    QCOMPARE(LinuxCpuInfo::countCpuList(list), count);
}

void TestLinuxProbes::memory_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QString>("text");
    QTest::newRow("16 GiB") << QByteArray("MemTotal:       16777216 kB\nMemFree:  1000 kB\n") << "16.0GB";
    QTest::newRow("8 GiB") << QByteArray("MemTotal:        8388608 kB\n") << "8.0GB";
    // The kernel's kB are units of 1024 bytes: 16303428 / 1048576 is about 15.548, shown with one
    // decimal as 15.5. The line is also not the first in the file.
    QTest::newRow("usable 15.5") << QByteArray("MemFree: 1 kB\nMemTotal:       16303428 kB\n") << "15.5GB";
    QTest::newRow("no MemTotal") << QByteArray("MemFree: 1 kB\n") << "0.0GB";
    // The number on the following line must not be taken as the missing value.
    QTest::newRow("MemTotal without a value") << QByteArray("MemTotal:\nMemFree: 1 kB\n") << "0.0GB";
    QTest::newRow("MemTotal not a number") << QByteArray("MemTotal: lots kB\n") << "0.0GB";
    QTest::newRow("MemTotal not first") << QByteArray("MemFree: 1 kB\nSwapTotal: 8 kB\nMemTotal: 2097152 kB\n")
                                        << "2.0GB";
}

void TestLinuxProbes::memory()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(QString, text);
    QTemporaryDir root;
    writeTree(root, {{"proc/meminfo", meminfo}});
    // This checks parser and formatter together: a total that cannot be read arrives as 0 bytes
    // and is shown as "0.0GB".
    QCOMPARE(Utils::formatMemorySize(LinuxMemInfo(root.path()).totalBytes()), text);
}

void TestLinuxProbes::vendor_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("text");
    QTest::newRow("vendor and version")
        << Files{{"sys/class/dmi/id/sys_vendor", "LENOVO\n"}, {"sys/class/dmi/id/product_version", "ThinkPad T480\n"}}
        << "LENOVO ThinkPad T480";
    // The words "Vendor" and "Version" are real text here, not headers.
    QTest::newRow("header-like words kept")
        << Files{{"sys/class/dmi/id/sys_vendor", "Versatile Vendor Ltd\n"},
                 {"sys/class/dmi/id/product_version", "Version 2\n"}}
        << "Versatile Vendor Ltd Version 2";
    // With one part missing, no separating blank may be left at the end.
    QTest::newRow("vendor only") << Files{{"sys/class/dmi/id/sys_vendor", "Dell Inc.\n"}} << "Dell Inc.";
    QTest::newRow("no dmi") << Files() << "";
}

void TestLinuxProbes::vendor()
{
    QFETCH(Files, files);
    QFETCH(QString, text);
    QTemporaryDir root;
    writeTree(root, files);
    QCOMPARE(LinuxDmiInfo(root.path()).vendorAndVersion(), text);
}

void TestLinuxProbes::adapters_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QList<int>>("vendors");

    Files two;
    // The first byte of the class, 03, marks a display controller; the bytes after it tell the
    // kinds apart. Both 0x030000 and 0x030200 therefore count, while the 04 of the audio device
    // does not.
    addPciDevice(two, "0000:00:02.0", "0x030000", "0x8086", "0x3e92");
    addPciDevice(two, "0000:00:1f.3", "0x040380", "0x8086", "0xa348"); // audio: not a display
    addPciDevice(two, "0000:01:00.0", "0x030200", "0x10de", "0x1b80");
    QTest::newRow("integrated and 3D controller")
        << two
        << QStringList{"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]",
                       "NVIDIA Corporation GP104 [GeForce GTX 1080]"}
        << QList<int>{0x8086, 0x10de};

    Files unknown;
    // Neither vendor nor device is listed, so both names fall back to their hexadecimal ids. The
    // adapter is still reported.
    addPciDevice(unknown, "0000:00:01.0", "0x038000", "0x1af4", "0x1050");
    // The vendor is found but 1b80 is not in its block, so the text mixes a name and a number:
    // "Intel Corporation Device 1b80".
    addPciDevice(unknown, "0000:00:02.0", "0x030000", "0x8086", "0x1b80"); // a device id of the next vendor
    QTest::newRow("names not listed") << unknown
                                      << QStringList{"Vendor 1af4 Device 1050", "Intel Corporation Device 1b80"}
                                      << QList<int>{0x1af4, 0x8086};

    Files qemu;
    addPciDevice(qemu, "0000:00:02.0", "0x030000", "0x1234", "0x1111");
    addPciDevice(qemu, "0000:00:03.0", "0x020000", "0x8086", "0x100e"); // network
    QTest::newRow("virtual machine") << qemu << QStringList{"Technical Corp. QEMU Virtual Video Controller"}
                                     << QList<int>{0x1234};

    Files broken;
    // "zz" is not hexadecimal. The device is left out altogether rather than listed with vendor 0.
    addPciDevice(broken, "0000:00:02.0", "0x030000", "zz", "0x1111");
    QTest::newRow("unreadable vendor id") << broken << QStringList() << QList<int>();
    QTest::newRow("no pci bus") << Files() << QStringList() << QList<int>();
}

void TestLinuxProbes::adapters()
{
    QFETCH(Files, files);
    QFETCH(QStringList, descriptions);
    QFETCH(QList<int>, vendors);
    QTemporaryDir root;
    // The name list goes into the fixture root and its path is passed in, so the expected names do
    // not depend on a pci.ids installed on the test machine.
    files.insert("pci.ids", kPciIds);
    writeTree(root, files);
    QStringList gotDescriptions;
    QList<int> gotVendors;
    const auto adapters = PciGraphicsAdapters(root.path(), root.filePath("pci.ids")).adapters();
    for (const auto& adapter : adapters) {
        gotDescriptions << adapter.description;
        gotVendors << adapter.vendorId;
    }
    QCOMPARE(gotDescriptions, descriptions);
    QCOMPARE(gotVendors, vendors);
}

void TestLinuxProbes::adapterJoin_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QString>("text");
    // The software adapter is dropped when there is another one to show, but stays when it is all
    // there is.
    QTest::newRow("basic driver only") << QStringList{"Microsoft Basic Render Driver"}
                                       << "Microsoft Basic Render Driver";
    QTest::newRow("basic driver after a discrete one")
        << QStringList{"NVIDIA Corporation GP104", "Microsoft Basic Render Driver"} << "NVIDIA Corporation GP104";
    // The newline stands between entries, with none after the last.
    QTest::newRow("two adapters") << QStringList{"A", "B"} << "A\nB";
    QTest::newRow("none") << QStringList() << "";
}

void TestLinuxProbes::adapterJoin()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QString, text);
    QCOMPARE(Utils::joinAdapterDescriptions(descriptions), text);
}

void TestLinuxProbes::encoderVendor_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("hardware");
    // The description holds no vendor name, so the id alone has to decide.
    QTest::newRow("nvidia by id") << 0x10de << "Vendor 10de Device 2204" << true;
    QTest::newRow("intel by id") << 0x8086 << "Vendor 8086 Device 3e92" << true;
    // Here the id is a different vendor's and the name decides, whatever its case.
    QTest::newRow("nvidia lower case") << 0x1af4 << "nvidia something" << true;
    QTest::newRow("intel name") << 0x0001 << "Intel Corporation UHD" << true;
    // AMD is a known vendor but does not count for this check.
    QTest::newRow("amd") << 0x1002 << "Advanced Micro Devices, Inc. [AMD/ATI] Ellesmere" << false;
    QTest::newRow("no adapter") << -1 << "" << false;
}

void TestLinuxProbes::encoderVendor()
{
    QFETCH(int, vendorId);
    QFETCH(QString, description);
    QFETCH(bool, hardware);
    QList<PciGraphicsAdapters::Adapter> adapters;
    // -1 in the row means no adapter, so the list stays empty. The cast to quint16 is needed
    // because braces do not allow a narrowing conversion from int.
    if (vendorId >= 0)
        adapters.append({quint16(vendorId), 0, description});
    QCOMPARE(Utils::hasHardwareEncoderVendor(adapters), hardware);
    // Only the hardware encoder index asks about adapters at all.
    QVERIFY(!Utils::getInstance()->hasGpuVendor(0));
    // Indexes 0 and 2 give false whatever graphics card the test machine has.
    QVERIFY(!Utils::getInstance()->hasGpuVendor(2));
}

void TestLinuxProbes::processParsers_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<bool>("statOk");
    QTest::addColumn<QString>("state");
    QTest::addColumn<quint64>("startTime");
    QTest::newRow("plain") << QByteArray("42 (qdb) S 1 42 42 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 123456 1 2\n")
                           << true << "S" << quint64(123456);
    // The name is "a) b (c", so it ends at the last closing parenthesis. Stopping at the first one
    // would read "b" as the state and shift all later fields.
    QTest::newRow("name with blank and paren")
        << QByteArray("43 (a) b (c) Z 1 42 42 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 99 1 2") << true << "Z"
        << quint64(99);
    // The state is there, but the line ends before field 22. The whole parse fails rather than
    // returning half a result.
    QTest::newRow("truncated") << QByteArray("44 (x) S 1 2 3") << false << "" << quint64(0);
    QTest::newRow("no name") << QByteArray("45 x S 1 2") << false << "" << quint64(0);
}

void TestLinuxProbes::processParsers()
{
    QFETCH(QByteArray, stat);
    QFETCH(bool, statOk);
    QFETCH(QString, state);
    QFETCH(quint64, startTime);
    char gotState = 0;
    quint64 gotStart = 0;
    QCOMPARE(ProcessTable::statFrom(stat, &gotState, &gotStart), statOk);
    // The two outputs are compared after a success alone; the rows that fail promise nothing about
    // them.
    if (statOk) {
        QCOMPARE(QString(QLatin1Char(gotState)), state);
        QCOMPARE(gotStart, startTime);
    }
}

void TestLinuxProbes::processFind_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QList<qint64>>("pids");

    const QStringList bridges{"adb", "kadb", "wdb", "qdb"};
    // 10 matches by its comm, 13 by the file name of its first argument and 17 by its comm despite
    // an empty command line. Names must match whole: qdbus, adbx and adbd do not count, nor does
    // badblocks, which contains "adb".
    QTest::newRow("own bridges only") << bridges << 1000u << QList<qint64>{10, 13, 17};
    // Process 12 is the one fixture owned by uid 0.
    QTest::newRow("other user's") << bridges << 0u << QList<qint64>{12};
    QTest::newRow("adb only") << QStringList{"adb", "kadb"} << 1000u << QList<qint64>{13};
    QTest::newRow("nobody") << bridges << 4242u << QList<qint64>();
}

void TestLinuxProbes::processFind()
{
    QFETCH(QStringList, names);
    QFETCH(uint, uid);
    QFETCH(QList<qint64>, pids);
    Files files;
    addProcess(files, 10, "qdb", 1000);
    addProcess(files, 11, "qdbus", 1000);
    addProcess(files, 12, "adb", 0);                                           // another user
    // The length is given because the data contains NULs: 11 characters of path, a NUL, "a" and a
    // last NUL make 14. Without it the array would end after the path.
    addProcess(files, 13, "sleep", 1000, 'S', QByteArray("/tmp/x/kadb\0a\0", 14)); // found by its first argument
    addProcess(files, 14, "adbx", 1000);
    addProcess(files, 15, "qdb", 1000, 'Z');                                   // already ended
    addProcess(files, 16, "adbd", 1000);
    addProcess(files, 17, "wdb", 1000, 'R', QByteArray());                    // kernel-style empty cmdline
    // A null cmdline makes addProcess write its default, so the empty file has to be set here. The
    // insert replaces the entry of the same key and must come after addProcess.
    files.insert("proc/17/cmdline", QByteArray());
    addProcess(files, 18, "badblocks", 1000);
    files.insert("proc/self/comm", "x\n"); // not a number: ignored
    QTemporaryDir root;
    writeTree(root, files);

    QList<qint64> got;
    const auto found = ProcessTable(root.path()).find(names, uid);
    for (const auto& process : found)
        got << process.pid;
    // Sorted so that the comparison does not depend on the order in which the processes are found.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, pids);
}

void TestLinuxProbes::modules_data()
{
    QTest::addColumn<QByteArray>("maps");
    QTest::addColumn<bool>("hooked");
    // Three kinds of line that must not match: a mapped file, an anonymous mapping with no path
    // and a bracketed pseudo path.
    const QByteArray libc = "7f0000000000-7f0000001000 r-xp 00000000 08:01 1234   /usr/lib/x86_64-linux-gnu/libc.so.6\n"
                            "7f0000002000-7f0000003000 rw-p 00000000 00:00 0 \n"
                            "55d000000000-55d000001000 rw-p 00000000 00:00 0      [heap]\n";
    QTest::newRow("clean") << libc << false;
    QTest::newRow("hook, any case")
        << libc + "7f0000004000-7f0000005000 r-xp 00000000 08:01 99   /opt/obs/lib/Graphics-Hook64.so\n" << true;
    // The match is in a folder name between blanks. Splitting the line at blanks and keeping the
    // last piece, "dir/x.so", would miss it.
    QTest::newRow("blank in path")
        << libc + "7f0000004000-7f0000005000 r-xp 00000000 08:01 99   /home/u/my graphics-hook dir/x.so\n" << true;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestLinuxProbes::modules()
{
    QFETCH(QByteArray, maps);
    QFETCH(bool, hooked);
    // The text parser is checked first on its own, then through a file with the same content.
    QCOMPARE(ProcessModules::pathsContain(maps, QStringLiteral("graphics-hook")), hooked);
    QTemporaryDir dir;
    writeTree(dir, {{"maps", maps}});
    QCOMPARE(ProcessModules(dir.filePath("maps")).anyPathContains(QStringLiteral("graphics-hook")),
             std::optional<bool>(hooked));
    // An unreadable file gives an empty optional, which is different from false: "not known"
    // against "not loaded".
    QCOMPARE(ProcessModules(dir.filePath("missing")).anyPathContains(QStringLiteral("graphics-hook")),
             std::optional<bool>());
}

void TestLinuxProbes::captureHook()
{
    // The first call gives the state before loading. The second has to see the change, so the
    // answer cannot be kept from one call to the next.
    QCOMPARE(Utils::getInstance()->CheckProcessModule(), 0);
    // The library is loaded for its file name alone; its function is never called. RTLD_LOCAL
    // keeps its symbols out of later lookups.
    void* handle = dlopen(QVX_HOOK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle, dlerror());
    QCOMPARE(Utils::getInstance()->CheckProcessModule(), 1);
    // Gives the handle back so that the test does not keep the hook loaded for the slots after it.
    dlclose(handle);
}

void TestLinuxProbes::desktopNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    // Plain and translated names are both returned, in file order.
    QTest::newRow("name and chinese name")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Penguin Live\nName[zh_CN]=企鹅电竞直播助手\n"
                      "Exec=live\n")
        << QStringList{"Penguin Live", "企鹅电竞直播助手"};
    // The Name of an action group labels a menu command, so reading has to stop counting names
    // once another group begins.
    QTest::newRow("actions are not names")
        << QByteArray("[Desktop Entry]\nName=Editor\n\n[Desktop Action new]\nName=New Window\n")
        << QStringList{"Editor"};
    // Three near misses in one file: a commented Name, a key that merely ends in "Name", and
    // blanks around key and value that must be trimmed.
    QTest::newRow("comments and generic names")
        << QByteArray("# Name=Commented\n[Desktop Entry]\nGenericName=Tool\n  Name = Spaced \n")
        << QStringList{"Spaced"};
    QTest::newRow("no entry group") << QByteArray("Name=Loose\n") << QStringList();
}

void TestLinuxProbes::desktopNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QCOMPARE(DesktopEntries::namesFrom(file), names);
    QTemporaryDir dir;
    // The entry lies one folder down, so the search has to descend. The text file has valid
    // content but the wrong suffix and must be skipped.
    writeTree(dir, {{"apps/sub/a.desktop", file}, {"apps/readme.txt", "[Desktop Entry]\nName=Not an entry\n"}});
    // A folder that does not exist adds nothing and does not disturb the others.
    QCOMPARE(DesktopEntries({dir.filePath("apps"), dir.filePath("missing")}).names(), names);
}

void TestLinuxProbes::installedAssistant()
{
    // The test's own XDG_DATA_HOME is the user's applications folder.
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // Checked before anything is written, because the entries below go into this folder.
    QVERIFY(apps.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(!Utils::getInstance()->isInstallTencent());
    // An unrelated entry must not count. The query is repeated after each change, so the result
    // has to follow the folder's current content.
    QVERIFY(TestSupport::writeFile(apps + "/other.desktop", "[Desktop Entry]\nName=Other\n"));
    QVERIFY(!Utils::getInstance()->isInstallTencent());
    // The name is followed by " 2.0" and still has to be found, so this lookup accepts text around
    // the name, unlike the exact one for window titles.
    QVERIFY(TestSupport::writeFile(apps + "/penguin.desktop",
                                   QByteArray("[Desktop Entry]\nName=Live\nName[zh_CN]=") +
                                       Utils::tencentLiveAssistantName().toUtf8() + " 2.0\n"));
    QVERIFY(Utils::getInstance()->isInstallTencent());
}

void TestLinuxProbes::windowTitleText_data()
{
    QTest::addColumn<QByteArray>("netWmName");
    QTest::addColumn<QByteArray>("wmName");
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<QString>("title");
    // When both properties are set, the first one wins and the older text is ignored.
    QTest::newRow("utf-8 preferred") << Utils::tencentLiveAssistantName().toUtf8() << QByteArray("old") << false
                                     << Utils::tencentLiveAssistantName();
    // One byte for each accented letter here, two in the next row. Both must give the same title,
    // and the flag says how to decode WM_NAME.
    QTest::newRow("latin-1 WM_NAME") << QByteArray() << QByteArray("\xe9t\xe9") << true << QStringLiteral("été");
    QTest::newRow("utf-8 WM_NAME") << QByteArray() << QByteArray("\xc3\xa9t\xc3\xa9") << false
                                   << QStringLiteral("été");
    QTest::newRow("none") << QByteArray() << QByteArray() << false << QString();
    // The explicit length 6 keeps the bytes after the NUL in the array; the title must end before
    // them.
    QTest::newRow("embedded nul") << QByteArray("T\0junk", 6) << QByteArray() << false << QStringLiteral("T");
    // 1000 characters are cut to the limit. The row needs kMaxTitleLength to stay at or below
    // 1000.
    QTest::newRow("overlong") << QByteArray(1000, 'x') << QByteArray() << false
                              << QString(X11WindowTitles::kMaxTitleLength, QLatin1Char('x'));
}

void TestLinuxProbes::windowTitleText()
{
    QFETCH(QByteArray, netWmName);
    QFETCH(QByteArray, wmName);
    QFETCH(bool, latin1);
    QFETCH(QString, title);
    QCOMPARE(X11WindowTitles::titleFrom(netWmName, wmName, latin1), title);
}

void TestLinuxProbes::windowTitleList()
{
    // Titles are added once each, never removed; the lookup is exact.
    const QString assistant = Utils::tencentLiveAssistantName();
    QVERIFY(!Utils::getInstance()->isTencentLiveWindowOpen());
    // The return value counts new titles: the second "T" and the empty one are skipped, which
    // leaves "T" and "U".
    QCOMPARE(Utils::addWindowTitles({"T", "T", "", "U"}), 2);
    // "U" is already known. The assistant's name with a blank after it is a new title, but it is
    // not the exact name, so the next check still finds no window.
    QCOMPARE(Utils::addWindowTitles({"U", assistant + " "}), 1);
    QVERIFY(!Utils::getInstance()->isTencentLiveWindowOpen());
    QCOMPARE(Utils::addWindowTitles({assistant}), 1);
    QVERIFY(Utils::getInstance()->isTencentLiveWindowOpen());
    QCOMPARE(gWindowTitles.count("T"), 1);
    // No display here: the enumeration fails and adds nothing.
    QCOMPARE(Utils::getInstance()->collectWindowTitles(), 0);
}

void TestLinuxProbes::windowTitlesFromThreads()
{
    // The start-up probe task and the GUI thread collect at the same time.
    QStringList titles;
    for (int i = 0; i < 300; ++i)
        titles << QStringLiteral("thread title %1").arg(i);
    // Sums what all threads report as new. It is atomic because four threads add to it at once.
    QAtomicInt added;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda captures by reference, so titles and added must live until the threads have
        // finished; the waits below see to that.
        threads.emplace_back(QThread::create([&] {
            for (const QString& title : titles)
                added += Utils::addWindowTitles({title});
        }));
        threads.back()->start();
    }
    // The time limit turns a deadlock into a failed test instead of one that hangs.
    for (auto& thread : threads)
        QVERIFY(thread->wait(30000));
    // Four threads offer 300 titles each, 1200 in all, but each title may be reported as new once,
    // so the sum is 300. This also needs titles that no earlier test has added.
    QCOMPARE(added.loadRelaxed(), titles.size());
    // The list is read directly here, so the test takes the lock that guards it.
    QMutexLocker lock(&gWindowTitlesMutex);
    for (const QString& title : qAsConst(titles))
        QCOMPARE(gWindowTitles.count(title), 1);
}

void TestLinuxProbes::osInfo_data()
{
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<bool>("sixtyFour");
    QTest::newRow("x86_64") << "x86_64" << true;
    QTest::newRow("arm64") << "arm64" << true;
    QTest::newRow("ia64") << "ia64" << true;
    QTest::newRow("riscv64") << "riscv64" << true;
    // A 64-bit name without "64" in it, so looking for those digits is not enough.
    QTest::newRow("s390x") << "s390x" << true;
    QTest::newRow("i386") << "i386" << false;
    QTest::newRow("arm") << "arm" << false;
}

void TestLinuxProbes::osInfo()
{
    QFETCH(QString, architecture);
    QFETCH(bool, sixtyFour);
    QCOMPARE(Utils::isSixtyFourBitArchitecture(architecture), sixtyFour);
}

void TestLinuxProbes::osInfoText()
{
    // The system's own name for itself, read here from os-release, and the
    // width of this very program (tests run on the architecture they were
    // built for).
    QString pretty;
    // The file in /etc comes first and the other is its fallback: the loop ends after the first
    // one that opens.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // 12 is the length of "PRETTY_NAME=". Quotes are optional in this file, so both kinds
            // are removed from the value.
            if (line.startsWith("PRETTY_NAME="))
                pretty = QString::fromUtf8(line.mid(12)).remove('"').remove('\'');
        }
        break;
    }
    if (pretty.isEmpty())
        QSKIP("no os-release to compare with");
    // The pointer size gives the width of this program: 8 bytes mean 64 bits.
    QCOMPARE(Utils::getInstance()->getOsInfo(), pretty + (sizeof(void*) == 8 ? " 64Bit" : " 32Bit"));
}

void TestLinuxProbes::screenInches_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<float>("inches");
    // 300 / 100 is 3 and 400 / 100 is 4, and the root of 9 + 16 is 5.
    QTest::newRow("3 by 4 inches") << 300 << 400 << 100 << 100 << 5.0f;
    // Each axis is divided by its own density: 960 / 320 is 3 and 400 / 100 is 4, so again 5. One
    // density for both would give another result.
    QTest::newRow("uneven dpi") << 960 << 400 << 320 << 100 << 5.0f;
    // A density of zero or less on either axis makes the size unknown, reported as 0 instead of an
    // infinite or negative length.
    QTest::newRow("zero dpi") << 1920 << 1080 << 0 << 96 << 0.0f;
    QTest::newRow("negative dpi") << 1920 << 1080 << 96 << -1 << 0.0f;
    QTest::newRow("no pixels") << 0 << 0 << 96 << 96 << 0.0f;
}

void TestLinuxProbes::screenInches()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(float, inches);
    QCOMPARE(Utils::diagonalInches(width, height, dpiX, dpiY), inches);
}

void TestLinuxProbes::noScreen()
{
    // A program without a GUI application has no screen at all.
    QCOMPARE(WindowDeviceInfo().getScreenSize(), QSize(0, 0));
    QCOMPARE(Utils::getInstance()->getScreenSize(), QSize(0, 0));
    // Unlike the size, the refresh rate falls back to a usable 60 and not to 0.
    QCOMPARE(WindowDeviceInfo().getRefreshRate(), 60);
    QCOMPARE(Utils::getInstance()->getScreenInches(), 0.0f);
}

// Starts a QCoreApplication without a GUI, so the tests run with no display. noScreen and the last
// check of windowTitleList depend on this.
QTEST_GUILESS_MAIN(TestLinuxProbes)
#include "tst_linuxprobes.moc"
