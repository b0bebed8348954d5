// The one way the program writes its files: beside the final name, moved into place
// whole, with the mode its readers call for.
#include "model/export_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using salary::model::ExportFiles;
using salary::model::FileReaders;

class ExportFilesTest : public QObject {
    Q_OBJECT

    static int modeOf(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

private slots:
    // A writer that fills the file by its name (SQLite, a PDF writer) gets it with its
    // mode from the start: the umask's, or 0600 whatever the umask.
    void aFileFilledByItsNameGetsItsMode_data() {
        QTest::addColumn<int>("readers");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("owner under 022") << int(FileReaders::Owner) << 022 << 0600;
        QTest::newRow("owner under 277") << int(FileReaders::Owner) << 0277 << 0600;
        QTest::newRow("umask 022") << int(FileReaders::Umask) << 022 << 0644;
        QTest::newRow("umask 007") << int(FileReaders::Umask) << 007 << 0660;
    }
    void aFileFilledByItsNameGetsItsMode() {
        QFETCH(int, readers);
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("copy.sqlite");
        const mode_t before = ::umask(static_cast<mode_t>(mask));
        ExportFiles files;
        QString error;
        const bool begun = files.beginFile(path, false, static_cast<FileReaders>(readers), &error);
        ::umask(before);
        QVERIFY2(begun, qPrintable(error));
        QCOMPARE(modeOf(files.writePath(0)), mode);
        {
            QFile filler(files.writePath(0));
            QVERIFY(filler.open(QIODevice::WriteOnly) && filler.write("filled") == 6);
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY2(files.commit(&error), qPrintable(error));
        QCOMPARE(modeOf(path), mode);
        QFile done(path);
        QVERIFY(done.open(QIODevice::ReadOnly));
        QCOMPARE(done.readAll(), QByteArray("filled"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.sqlite"});
    }

    // Without force, a file that appears at the name while the file is written stays,
    // and what was written goes.
    void aFileThatAppearedMeanwhileIsKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("report.csv");
        {
            ExportFiles files;
            QString error;
            QVERIFY2(files.beginFile(path, false, FileReaders::Umask, &error), qPrintable(error));
            QVERIFY(files.write(0, "ours"));
            QVERIFY(QFile::link("elsewhere", path));
            QVERIFY(!files.commit(&error));
            QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EEXIST))), qPrintable(error));
        }
        QCOMPARE(QFileInfo(path).symLinkTarget(), dir.filePath("elsewhere"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"report.csv"});
    }
};

QTEST_GUILESS_MAIN(ExportFilesTest)
#include "test_export_files.moc"
