/*
 * Runs the plot command through CliApp with in-memory output and error streams, and checks what it
 * writes or refuses. initTestCase runs first and saves one data file into the temporary folder,
 * which the drawing, PDF and chain-range tests read. The PNG tests judge the drawing only by
 * counting pixels near red. The PDF test checks only the file's first four bytes. Each refusal row
 * is checked by its exit code alone.
 */
#include "CliApp.h"
#include "PlotCommand.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileWriter.h"
#include "data/RecordFixtures.h"

#include <QImage>
#include <QtTest>

namespace {

struct Run {
    int code;
    QString err;
};

Run run(const QStringList &args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    // Standard output is collected but thrown away; only the exit code and the error text come
    // back for the checks.
    const int code = CliApp(o, e, RunPlotCommand).run(args);
    // QTextStream buffers its writes, so without this flush the error string could still be
    // missing text when it is returned.
    e.flush();
    return {code, err};
}

// Pixels of a colour close to the given one: the lines are drawn.
int pixelsNear(const QImage &image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when its three channel differences add up to under 40, and the bool
            // adds 0 or 1. For red, (240, 10, 10) gives 15 + 10 + 10 = 35 and counts, while (230,
            // 20, 10) gives 55 and does not. Alpha is ignored.
            n += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                     std::abs(c.blue() - color.blue()) <
                 40;
        }
    return n;
}

} // namespace

class TestPlotCommand : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        // Two chains: one measurement of three sensors (row 0), five measurements of four sensors
        // a minute apart (row 1).
        QList<TOrvex2DataRec> records;
        for (quint32 n = 1; n <= 5; ++n) {
            TOrvex2DataRec r = Fixtures::record(n, 0, 4);
            // Pads the label with spaces to ten characters.
            r.LTkLabel = QStringLiteral("КОСА-A").leftJustified(10, u' ');
            r.TkNum = 7;
            // Measurement n is stamped n minutes after the fixture's time, so the five times are
            // distinct and ascending.
            r.MeasTime = r.MeasTime.addSecs(60 * n);
            for (TSensorReading &reading : r.SensorData)
                reading.SensorVal += float(n); // each measurement its own profile
            records.append(r);
        }
        // Keeps the fixture's own label and number, so it forms a chain apart from the five above.
        TOrvex2DataRec other = Fixtures::record(9, 0, 3);
        records.append(other);
        ScriptedPrompter prompter;
        QVERIFY(SaveDataFile(path("chains.ox2"), records, DataFileIdentity{3, 0x0105, 42},
                             FormatSettings::fromSystem(), prompter));
    }

    void drawsBothViews_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::newRow("time, png") << QStringList{"--chain", "1", "--view", "time"} << "time.png";
        QTest::newRow("sensor, png") << QStringList{"--chain", "1", "--view", "sensor"} << "sensor.png";
    }
    void drawsBothViews() {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        const Run r =
            run(QStringList{"plot", path("chains.ox2")} + options + QStringList{"-o", path(output)});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QImage image(path(output));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 200 && image.height() > 200);
        // At least 20 near-red pixels count as a drawn line.
        QVERIFY(pixelsNear(image, Qt::red) > 20); // the first line, in the first palette colour
    }

    void writesPdf() {
        const Run r = run({"plot", path("chains.ox2"), "--group", "number", "-o", path("first.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile pdf(path("first.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file begins with the bytes "%PDF".
        QCOMPARE(pdf.read(4), QByteArray("%PDF"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // These rows name files that are never created; each is expected to stop with code 2.
        QTest::newRow("no output") << QStringList{"plot", "x.ox2"} << 2;
        QTest::newRow("unknown format") << QStringList{"plot", "x.ox2", "-o", "x.bmp"} << 2;
        QTest::newRow("bad view") << QStringList{"plot", "x.ox2", "--view", "up", "-o", "x.png"} << 2;
        QTest::newRow("negative chain") << QStringList{"plot", "x.ox2", "--chain", "-1", "-o", "x.png"} << 2;
        QTest::newRow("missing file") << QStringList{"plot", "nothing-here.ox2", "-o", "x.png"} << 2;
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QCOMPARE(run(args).code, code);
    }

    void chainOutOfRange() {
        const Run r = run({"plot", path("chains.ox2"), "--chain", "5", "-o", path("none.png")});
        QCOMPARE(r.code, 1);
        // Index 5 is past the two chains in the file, and the message is expected to state that
        // count.
        QVERIFY(r.err.contains(QStringLiteral("кос: 2")));
        QVERIFY(!QFile::exists(path("none.png")));
    }
};

QTEST_MAIN(TestPlotCommand)
#include "test_plot_command.moc"
