// The news check against real servers on this machine: the request bytes, directly and through
// a proxy; new news stored and announced, old news ignored; the failures that must end the
// check with a logged error and nothing stored.
#include "news/localhttp.h"
#include "news/newscheck.h"
#include "news/newsdocument.h"
#include "platform/system/messageservice.h"
#include "settings/preferences.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QByteArray kNews = "Date=7 December 2026\r\nURL=http://example.org/tonaria\r\n"
                         "Filename=Winter News\r\nMessageStartIndex=4\r\n"
                         "Tonaria 3.1 is out.\r\nEnjoy!\r\n";

class NewsCheckTest : public ::testing::Test {
protected:
    NewsCheckTest() : check(prefs, env.home() + QStringLiteral("SU/"))
    {
        check.SetUrl(server.Url());
        check.ConnectionUp = [this] { return connected; };
        QObject::connect(&check, &TNewsCheck::newsStored,
                         [this](const QString &path) { stored << path; });
    }

    // Runs a check to its end; the log lines it wrote.
    QStringList Run(bool automatic = false)
    {
        const qsizetype from = prefs.SUStatusLog.size();
        int done = 0;
        auto link =
            QObject::connect(&check.Client(), &THttpClient::requestDone, [&done] { ++done; });
        if (automatic)
            check.StartAutomatic();
        else
            check.CheckNow();
        if (check.Running()) {
            EXPECT_TRUE(WaitUntil([&] { return done > 0; }));
        }
        QObject::disconnect(link);
        return prefs.SUStatusLog.mid(from);
    }
    QString SUFile(const QString &name) const { return env.home() + QStringLiteral("SU/") + name; }

    TTestEnvironment env;
    TScriptedMessageService boxes;
    TPreferences prefs;
    TLocalHttpServer server;
    TNewsCheck check;
    bool connected = true;
    QStringList stored;
};

TEST_F(NewsCheckTest, NewNewsIsStoredAsReceivedWithEveryStepLogged)
{
    server.SetReply(HttpReply("200 OK", kNews));
    const QStringList log = Run();
    ASSERT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(server.Requests[0], "GET /brimware/tonaria_su.txt HTTP/1.0\r\nHost: 127.0.0.1:" +
                                      QByteArray::number(server.Port()) + "\r\n\r\n");

    const QString path = SUFile(QStringLiteral("Winter News.sun"));
    EXPECT_EQ(stored, QStringList{path});
    EXPECT_EQ(TTestEnvironment::readFile(path), kNews);
    EXPECT_EQ(prefs.SUNews, TNewsDocument::FromBytes(kNews).Lines());
    EXPECT_TRUE(boxes.boxes().empty());

    // The log, with the data blocks (as many as the network made) taken together.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(
        log[0].endsWith(" - Running RozedAdivid News check. URL: " + server.Url().toString() + "."))
        << log[0].toStdString();
    QStringList steps;
    qsizetype received = 0;
    const QRegularExpression block(QStringLiteral("^Received (\\d+) bytes data\\. "));
    for (const QString &line : log.mid(1)) {
        const auto match = block.match(line);
        if (!match.hasMatch()) {
            steps << line;
        } else {
            if (!steps.last().startsWith(QStringLiteral("Received")))
                steps << QStringLiteral("Received");
            received += match.captured(1).toLongLong();
        }
    }
    const QString answer = QStringLiteral("Response: Content-Type: text/plain. Reason: OK.");
    EXPECT_EQ(steps,
              QStringList({"State: DNS Lookup - Initiating. ", "State: DNS Lookup - Done. ",
                           "Connected. ", "State: Connected. ",
                           "Command: GET /brimware/tonaria_su.txt HTTP/1.0. ",
                           "State: Waiting for Header. ", "Receiving header... ",
                           "Header received. " + answer, "State: Waiting for Body. " + answer,
                           "Receiving document... " + answer, "Received",
                           "Document received. " + answer, "State: Not connected. " + answer,
                           "State: Ready. " + answer, "Request done. Error code: 0. " + answer}));
    EXPECT_EQ(received, kNews.size());
}

TEST_F(NewsCheckTest, TheSameDocumentAgainIsOldNewsAndOnlyAManualCheckSaysSo)
{
    server.SetReply(HttpReply("200 OK", kNews));
    Run();
    const QString path = SUFile(QStringLiteral("Winter News.sun"));
    ASSERT_TRUE(QFile::remove(path));

    EXPECT_EQ(Run().last(), QStringLiteral("Old news. Data ignored."));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("There is no new RozedAdivid news."));
    EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONINFORMATION);

    prefs.SUAuto = true;
    const QStringList log = Run(true);
    EXPECT_EQ(log.first(), QStringLiteral("--Automatic RozedAdivid at startup started--"));
    EXPECT_EQ(log.last(), QStringLiteral("Old news. Data ignored."));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(check.Automatic());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(stored.size(), 1);
}

TEST_F(NewsCheckTest, ResponsesThatAreNoNewsAreLoggedAndNothingIsStored)
{
    struct TCase {
        QByteArray reply;
        TLocalHttpServer::TMode mode;
        QString lastLines;
        bool aborted = false;
    };
    const TCase cases[] = {
        {HttpReply("200 OK", ""), TLocalHttpServer::TMode::Reply,
         "Request done. Error code: 0. Response: Content-Type: text/plain. Reason: OK.|"
         "Document is empty. Data ignored."},
        {HttpReply("404 Not Found", "<html>No such page</html>"), TLocalHttpServer::TMode::Reply,
         "Request done. Error code: 0. Response: Content-Type: text/plain. Reason: Not Found.|"
         "HTTP status 404 is no news. Data ignored."},
        {"", TLocalHttpServer::TMode::CloseAtOnce,
         "Request done. Error code: 4. |"
         "Error: The server closed the connection without an answer.|"
         "Document is empty. Data ignored."},
        {"Filename=x\r\nnews without a status line\r\n", TLocalHttpServer::TMode::Reply,
         "Request done. Error code: 5. |"
         "Error: The server's answer does not begin with an HTTP status line.|"
         "Document is empty. Data ignored.",
         true},
        {HttpReply("200 OK", QByteArray(1024 * 1024 + 10, 'x')), TLocalHttpServer::TMode::Reply,
         "Request done. Error code: 6. Response: Content-Type: text/plain. Reason: OK.|"
         "Error: The document is larger than 1048576 bytes.|"
         "Document is empty. Data ignored.",
         true},
        {"", TLocalHttpServer::TMode::Stall,
         "Request done. Error code: 8. |"
         "Error: Nothing arrived for 0.3 seconds.|"
         "Document is empty. Data ignored.",
         true},
    };
    check.Client().SetTimeout(300);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.lastLines.toStdString());
        server.SetReply(c.reply, c.mode);
        const QStringList log = Run();
        const QStringList expected = c.lastLines.split(QLatin1Char('|'));
        EXPECT_EQ(log.mid(log.size() - expected.size()), expected);
        EXPECT_EQ(!log.filter(QRegularExpression(QStringLiteral("^State: Aborting\\. "))).isEmpty(),
                  c.aborted)
            << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(stored.isEmpty());
        EXPECT_TRUE(prefs.SUNews.isEmpty());
        EXPECT_FALSE(QDir(SUFile({})).exists());
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(NewsCheckTest, TheRequestThroughAProxyCarriesTheWholeUrlAndTheCredentials)
{
    TLocalHttpProxy proxy;
    server.SetReply(HttpReply("200 OK", kNews));
    prefs.SUProxy = true;
    prefs.SUProxyServer = QStringLiteral("127.0.0.1");
    prefs.SUProxyPort = proxy.Port();
    prefs.SUProxyUsername = QStringLiteral("user");
    prefs.SUProxyPassword = QStringLiteral("pass:word");
    check.ApplyProxy();
    Run();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.Port());
    ASSERT_EQ(proxy.Requests.size(), 1);
    EXPECT_EQ(proxy.Requests[0], "GET http://" + host +
                                     "/brimware/tonaria_su.txt HTTP/1.0\r\n"
                                     "Host: " +
                                     host +
                                     "\r\n"
                                     "Proxy-Authorization: Basic dXNlcjpwYXNzOndvcmQ=\r\n\r\n");
    EXPECT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(TTestEnvironment::readFile(SUFile(QStringLiteral("Winter News.sun"))), kNews);

    // Without a user name no credentials go out; with the proxy off, the server is asked.
    prefs.SUProxyUsername.clear();
    check.ApplyProxy();
    EXPECT_EQ(check.Client().RequestBytes(server.Url()),
              "GET http://" + host + "/brimware/tonaria_su.txt HTTP/1.0\r\nHost: " + host +
                  "\r\n\r\n");
    prefs.SUProxy = false;
    check.ApplyProxy();
    EXPECT_TRUE(check.Client().ProxyHost().isEmpty());
}

TEST_F(NewsCheckTest, AFileNameThatNamesFoldersStaysInTheNewsFolder)
{
    const struct {
        QByteArray value;
        QString file;
    } cases[] = {{"../../escaped", "escaped.sun"},
                 {"sub/dir/inner", "inner.sun"},
                 {"..\\..\\back", "back.sun"},
                 {"..", "...sun"},
                 {"", ".sun"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const QByteArray body = "Filename=" + c.value + "\r\nnews " + c.value + "\r\n";
        server.SetReply(HttpReply("200 OK", body));
        Run();
        EXPECT_EQ(TTestEnvironment::readFile(SUFile(c.file)), body);
    }
    const QStringList outside = QDir(env.home()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(outside.filter(QStringLiteral(".sun")).isEmpty())
        << outside.join(',').toStdString();
    EXPECT_FALSE(QFile::exists(env.home() + QStringLiteral("../escaped.sun")));
}

TEST_F(NewsCheckTest, ANewsFileThatCannotBeWrittenIsOfferedAgainAndNotTakenAsKnown)
{
    // A file where the news folder should be: nothing can be written there.
    QFile blocker(SUFile({}).chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    server.SetReply(HttpReply("200 OK", kNews));
    boxes.queueAnswer(IDRETRY);
    boxes.queueAnswer(IDCANCEL);
    Run();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(
        "Error loading \"" + SUFile(QStringLiteral("Winter News.sun")) + "\"."));
    EXPECT_EQ(boxes.boxes()[0].flags, MB_ICONERROR | MB_RETRYCANCEL);
    EXPECT_TRUE(prefs.SUNews.isEmpty());
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(NewsCheckTest, TheStartUpCheckFollowsItsPreferencesAndASecondCheckIsRefused)
{
    prefs.SUAuto = false;
    EXPECT_TRUE(Run(true).isEmpty());

    prefs.SUAuto = true;
    prefs.SUAutoIfConnected = true;
    connected = false;
    EXPECT_EQ(Run(true), QStringList({"--Automatic RozedAdivid at startup started--",
                                      "No network connection. RozedAdivid cancelled."}));
    EXPECT_FALSE(check.Automatic());
    EXPECT_TRUE(server.Requests.isEmpty());

    prefs.SUAutoIfConnected = false;
    server.SetReply({}, TLocalHttpServer::TMode::Stall);
    check.StartAutomatic();
    EXPECT_TRUE(check.Running());
    EXPECT_TRUE(check.Automatic());
    const qsizetype logged = prefs.SUStatusLog.size();
    check.CheckNow();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("HTTP component is busy"));
    EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(prefs.SUStatusLog.size(), logged);
    EXPECT_TRUE(check.Running());
}

TEST(NewsDocument, FieldsAndMessage)
{
    const TNewsDocument doc = TNewsDocument::FromBytes(
        "Text=a=b\nurl=first\nURL=second\nMessageStartIndex=2\nline 2\r\nline 3");
    EXPECT_EQ(doc.Field(u"text"), QStringLiteral("a=b"));
    EXPECT_EQ(doc.Url(), QStringLiteral("first"));
    EXPECT_EQ(doc.Date(), QString());
    EXPECT_EQ(doc.Message(),
              QStringLiteral("URL=second\r\nMessageStartIndex=2\r\nline 2\r\nline 3\r\n"));
    for (const char *index : {"x", "-3", ""}) {
        const TNewsDocument other(
            {QStringLiteral("MessageStartIndex=") + QLatin1String(index), QStringLiteral("b")});
        EXPECT_EQ(other.MessageStartIndex(), 0);
        EXPECT_EQ(other.Message(), other.Lines().join(QStringLiteral("\r\n")) + "\r\n");
    }
    EXPECT_EQ(TNewsDocument({QStringLiteral("MessageStartIndex=9")}).Message(), QString());
}

} // namespace
