// The version notice: its two forms (download offer or plain notice), which
// buttons open the download page and which only hide it, the address check,
// and that closing it deletes it.
#include "NewVersion.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop's web browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Holds the URLs in order of arrival. init() empties it, so a test can compare the whole list.
    QList<QUrl> opened;
public slots:
    // setUrlHandler() looks this up by the name "open", so it must stay a slot that takes a single
    // QUrl.
    void open(const QUrl& url) { opened << url; }
};

class TestNewVersion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void form();
    void buttons_data();
    void buttons();
    void onlyAWebPageOpens();
    void closingDeletes();

private:
    void setDownloadUrl(const QString& url);
    UrlCatcher m_browser;
};

// The file scheme is caught as well as https, so that a local address let through would show up in
// m_browser instead of reaching the desktop.
void TestNewVersion::initTestCase()
{
    QDesktopServices::setUrlHandler("https", &m_browser, "open");
    QDesktopServices::setUrlHandler("file", &m_browser, "open");
}

// The handlers are registered application-wide and refer to m_browser, so they are removed before
// this object goes away.
void TestNewVersion::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
}

// Qt Test calls this before each test function and before each data row, so no row sees URLs or an
// address left by an earlier one.
void TestNewVersion::init()
{
    m_browser.opened.clear();
    setDownloadUrl(QString());
}

void TestNewVersion::setDownloadUrl(const QString& url)
{
    // An empty address is handed on as an invalid QVariant, not as an empty string. The file is
    // written past the settings object, so sync() has to follow before the address is read through
    // it.
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/config.ini", "common/DownloadUrl",
                               url.isEmpty() ? QVariant() : QVariant(url));
    SettingConfig::getInstance()->sync();
}

void TestNewVersion::form()
{
    // This notice lives on the stack although WA_DeleteOnClose is set, so it must not be closed
    // here: close() would schedule a delete of a stack object.
    NewVersion notice;
    QCOMPARE(notice.objectName(), QString("NewVersion"));
    QCOMPARE(notice.size(), QSize(358, 186));
    QVERIFY(notice.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(notice.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(notice.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(notice.findChild<QLabel*>("noticeTitle")->geometry(), QRect(40, 10, 281, 111));
    QVERIFY(notice.findChild<QLabel*>("noticeTitle")->wordWrap());
    QCOMPARE(notice.findChild<QPushButton*>("confirmButton")->minimumSize(), QSize(120, 34));
    notice.setNoticeText("Phone is old,please update phone");
    QCOMPARE(notice.findChild<QLabel*>("noticeTitle")->text(), QString("Phone is old,please update phone"));
}

void TestNewVersion::buttons_data()
{
    QTest::addColumn<bool>("hasNewVersion");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opens");
    // The same confirmButton opens the page in the download form and merely hides the notice in
    // the plain form, as the last row shows.
    QTest::newRow("download") << true << "confirmButton" << true;
    QTest::newRow("cancel") << true << "cancelButton" << false;
    QTest::newRow("confirm only") << false << "confirmButton" << false;
}

void TestNewVersion::buttons()
{
    QFETCH(bool, hasNewVersion);
    QFETCH(QString, button);
    QFETCH(bool, opens);
    auto* notice = new NewVersion;
    // The guard turns null if the notice is destroyed, which a plain pointer could not reveal.
    QPointer<NewVersion> guard(notice);
    notice->setNewVersion(hasNewVersion);
    notice->show();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    auto* confirm = notice->findChild<QPushButton*>("confirmButton");
    auto* cancel = notice->findChild<QPushButton*>("cancelButton");
    QLabel* title = notice->findChild<QLabel*>("noticeTitle");
    if (hasNewVersion) {
        QCOMPARE(title->text(), QString("There is a new version"));
        QCOMPARE(confirm->text(), QString("Download"));
        QCOMPARE(cancel->text(), QString("Cancel"));
        QVERIFY(cancel->isVisible());
    } else {
        QCOMPARE(title->text(), QString("It is currently the latest version"));
        QCOMPARE(confirm->text(), QString("Confirm"));
        QVERIFY(!cancel->isVisible());
    }
    QVERIFY(confirm->isVisible());
    QTest::mouseClick(notice->findChild<QPushButton*>(button), Qt::LeftButton);
    // Every button hides the notice; hiding keeps it.
    QVERIFY(!notice->isVisible());
    // A deleteLater() would still be waiting in the queue at this point. Delivering the deferred
    // deletes now makes the guard check meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    // init() has cleared the address setting, so the URL expected here is the one used when none
    // is configured.
    QCOMPARE(m_browser.opened,
             opens ? QList<QUrl>{QUrl("https://www.solvanestudio.com/active/solvanestudio.html")} : QList<QUrl>{});
    delete notice;
}

void TestNewVersion::onlyAWebPageOpens()
{
    setDownloadUrl("file:///etc/passwd");
    NewVersion notice;
    notice.setNewVersion(true);
    notice.show();
    // Has to come before the click that causes the warning. The test also fails if the warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not an https address"));
    QTest::mouseClick(notice.findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
    QCOMPARE(m_browser.opened, QList<QUrl>{});
    // The address changes while the same notice lives on, so the second click shows that it is not
    // fixed at construction.
    setDownloadUrl("https://example.org/active/solvanestudio.html");
    notice.show();
    QTest::mouseClick(notice.findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl("https://example.org/active/solvanestudio.html")});
}

void TestNewVersion::closingDeletes()
{
    QWidget parent;
    QPointer<NewVersion> notice = new NewVersion(&parent);
    notice->show();
    QVERIFY(QTest::qWaitForWindowExposed(notice.data()));
    notice->close();
    // WA_DeleteOnClose deletes through the event loop, so the check is retried while events run
    // until the QPointer becomes null.
    QTRY_VERIFY(!notice);
}

QTEST_MAIN(TestNewVersion)
#include "tst_newversion.moc"
