#include "operations/OpsFixture.h"

// A controller that stops answering, still plugged in, in the middle of a download or of chain
// polling. The operator's "Прервать приём данных" or "Остановить опрос" must still end the
// operation — at the next resend, since no reply comes — keep what arrived and send nothing more.
class TestSilentController : public QObject {
    Q_OBJECT

    static constexpr int ResendMs = 100;

    static const QList<TOrvex2DataRec> &received(OpsFixture &f, const QString &operation) {
        return operation == "download" ? f.memory() : f.session.data().CurrentRecords();
    }

private slots:
    void stopEndsTheOperation_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("silentFrom"); // the first request left unanswered
        QTest::addColumn<PrgState>("running");
        QTest::addColumn<QString>("status");
        QTest::newRow("download") << "download" << 20 << PSLoadData << "Приём данных отменён";
        QTest::newRow("polling") << "polling" << 20 << PSPollChain << "";
    }
    void stopEndsTheOperation() {
        QFETCH(QString, operation);
        QFETCH(int, silentFrom);
        QFETCH(PrgState, running);
        QFETCH(QString, status);
        VirtualScenario s = OpsFixture::quick();
        s.chainReadingMs = 0;
        s.faults.append(VirtualFault{VirtualFault::Kind::Drop, silentFrom, 1000000, -1});
        OpsFixture f(ResendMs);
        QVERIFY(f.connect(s));
        if (operation == "download")
            f.ops.download().ActionDownloadDataExecute();
        else
            f.ops.polling().ActionStartChainPollingExecute();
        QTRY_VERIFY(f.controller->requestCount() > silentFrom); // resending by now
        const qsizetype kept = received(f, operation).size();
        QVERIFY(kept > 0);
        QCOMPARE(f.session.prgState(), running);

        if (operation == "download")
            f.ops.download().ActionCancelDataLoadingExecute();
        else
            f.ops.polling().ActionStopChainPollingExecute();
        QTRY_COMPARE(f.session.prgState(), PSConnected);
        QCOMPARE(received(f, operation).size(), kept);
        QVERIFY(f.progress().LabelExecution().startsWith(QStringLiteral("Принято записей ")));
        QCOMPARE(f.progress().JvLabelProgressStatus(), status);
        QVERIFY(!f.session.CancelRequested);
        const int requests = f.controller->requestCount();
        QTest::qWait(3 * ResendMs);
        QCOMPARE(f.controller->requestCount(), requests);
        QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
        QVERIFY(f.session.isActionEnabled(ActionId::ActionStartChainPolling));
    }
};

QTEST_MAIN(TestSilentController)
#include "test_silent_controller.moc"
