// The child process that reads files: it hands back its result and cannot hang,
// exhaust or crash the program, or write a file.
#include "model/exchange/sandbox.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <thread>

using salary::exchange::runSandboxed;
using salary::exchange::runSandboxedStreaming;
using salary::exchange::SendPiece;
using salary::exchange::SandboxLimits;
using Status = salary::exchange::SandboxResult::Status;
using Job = std::function<std::string()>;
// QTest data columns hold their values as QVariant, which needs both types known to the meta-type
// system.
Q_DECLARE_METATYPE(Job)
Q_DECLARE_METATYPE(Status)

namespace {

// Volatile makes each write in the spinning job an effect the compiler must keep, so the endless
// loop cannot be optimised away.
volatile unsigned long long sink = 0;

}  // namespace

class SandboxTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void handsBackWhatTheJobReturns() {
        const std::string big(3'000'000, 'x');  // more than a pipe holds at once
        const auto r = runSandboxed([&] { return big; });
        QVERIFY(r.finished());
        QVERIFY(r.output == big);
    }

    // Pieces arrive in order however slowly they are taken: the clock waits for the
    // child, not for the program. A taker that refuses, or a child that stops
    // sending, ends the child.
    void streamsPiecesAsTheyCome() {
        SandboxLimits limits;
        limits.wallClock = std::chrono::milliseconds(500);
        // Sixteen bytes is far below the 2,600,000 sent, so a finished run shows that this limit
        // was not applied.
        limits.outputBytes = 16;  // not for a streaming job
        std::string taken;
        const auto r = runSandboxedStreaming(
            [](const SendPiece& send) {
                for (char c = 'a'; c <= 'z'; ++c)
                    send(std::string(100'000, c));
            },
            [&](std::string_view piece) {
                taken += piece;
                // Taken one by one, the 26 pieces cost 26 x 20 = 520 ms of sleep, more than the
                // 500 ms wall clock. Counting the taker's time against the child would risk ending
                // the run as TimedOut.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return true;
            },
            limits);
        QCOMPARE(r.status, Status::Finished);
        QCOMPARE(taken.size(), std::size_t(2'600'000));
        QVERIFY(taken.starts_with(std::string(100'000, 'a')) && taken.ends_with(std::string(100'000, 'z')));

        const auto refused = runSandboxedStreaming(
            [](const SendPiece& send) {
                // Sends until send returns false; the loop has no other way out.
                while (send("more")) {
                }
            },
            [](std::string_view) { return false; }, limits);
        QCOMPARE(refused.status, Status::Stopped);

        QElapsedTimer clock;
        clock.start();
        const auto silent = runSandboxedStreaming(
            [](const SendPiece& send) {
                // One piece gets through before the silence, so the limit must also catch a child
                // that stalls after a good start.
                send("first");
                std::this_thread::sleep_for(std::chrono::hours(1));
            },
            [](std::string_view) { return true; }, limits);
        QCOMPARE(silent.status, Status::TimedOut);
        // A wide margin over the 500 ms limit for slow machines, yet far short of the hour the
        // child would sleep.
        QVERIFY(clock.elapsed() < 5000);
    }

    void endsJobsThatMisbehave_data() {
        QTest::addColumn<Job>("job");
        QTest::addColumn<Status>("status");
        QTest::newRow("spins forever") << Job([]() -> std::string {
            for (;;)
                sink = sink + 1;
        }) << Status::TimedOut;
        // Sleeping uses almost no processor time, so the CPU limit cannot end this job and the
        // wall clock has to.
        QTest::newRow("waits forever") << Job([]() -> std::string {
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }) << Status::TimedOut;
        // Each string takes 16 MiB, so about sixteen of them use up the 256 MiB of extra memory
        // the test allows.
        QTest::newRow("takes too much memory") << Job([] {
            std::vector<std::string> hoard;
            for (;;)
                hoard.emplace_back(std::size_t{16} << 20, 'x');
            return std::string();
        }) << Status::OutOfMemory;
        QTest::newRow("crashes") << Job([]() -> std::string {
            std::raise(SIGSEGV);
            return {};
        }) << Status::Failed;
        // 5000 bytes against the limit of 4096 set in the test.
        QTest::newRow("answers too much") << Job([] { return std::string(5000, 'x'); }) << Status::OutputTooLarge;
        // The name is encoded here and captured by value, because the job runs after this function
        // has returned.
        const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("written")));
        QTest::newRow("writes a file") << Job([file]() -> std::string {
            FILE* f = std::fopen(file.constData(), "w");
            // A null from fopen would still let the job return "wrote" normally. The expected
            // Failed therefore asks for more than a refused open: the attempt has to end the job.
            if (f) {
                std::fputs("data", f);
                std::fclose(f);
            }
            return "wrote";
        }) << Status::Failed;
    }
    void endsJobsThatMisbehave() {
        QFETCH(Job, job);
        QFETCH(Status, status);
#if defined(__SANITIZE_ADDRESS__)
        if (status == Status::OutOfMemory)
            QSKIP("AddressSanitizer's allocator ends a child that reaches the memory limit itself");
#endif
        SandboxLimits limits;
        // Longer than the one CPU second, so a spinning job can reach either limit; both must be
        // reported as TimedOut.
        limits.wallClock = std::chrono::milliseconds(1500);
        limits.cpuSeconds = 1;
        limits.extraMemory = std::size_t{256} << 20;
        limits.outputBytes = 4096;
        QElapsedTimer clock;
        clock.start();
        const auto r = runSandboxed(job, limits);
        QCOMPARE(r.status, status);
        // A job that did not finish must hand back nothing, not even part of its answer.
        QVERIFY(r.output.empty());
        QVERIFY(clock.elapsed() < 5000);
        // An empty file is tolerated, since opening for writing can create it before any data is
        // written. What must not appear is content.
        QVERIFY(!QFile(dir.filePath(QStringLiteral("written"))).exists() ||
                QFile(dir.filePath(QStringLiteral("written"))).size() == 0);
    }
};

QTEST_GUILESS_MAIN(SandboxTest)
#include "test_sandbox.moc"
