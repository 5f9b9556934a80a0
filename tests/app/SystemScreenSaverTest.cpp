/*
 * Runs the screen saver queries of SystemScreenSaver against a fake D-Bus service on a private
 * session bus. The suite starts one dbus-daemon and puts its address into the environment before
 * the session bus is first used, since Qt keeps that connection once it is made. A test that needs
 * the service registers it through a second, named connection and then steers it through atomics.
 * A virtual clock decides when a kept answer is too old. Where no daemon can be run, the tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <memory>

#include "app/DesktopServicesQt.h"
#include "platform/VirtualClock.h"

namespace orvexa::app {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

// The desktop's screen saver service, as far as the program uses it.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  // The test's thread and the service's thread both touch these three, hence the atomics.
  std::atomic<bool> active{false};
  std::atomic<int> activeCalls{0};
  std::atomic<int> activityCalls{0};

 public slots:
  // Exported under its C++ name, so renaming this slot or the one below changes the D-Bus method
  // that callers have to ask for.
  bool GetActive() {
    ++activeCalls;
    return active;
  }
  void SimulateUserActivity() { ++activityCalls; }
};

// A bus of its own for this test program, made its session bus before
// anything asks for that. The fake service answers from a thread of its own,
// as a service in another process would, while the program's call waits.
class ScreenSaverBusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) {
      return;
    }
    bus_ = new QProcess;
    // With --nofork the daemon stays the direct child that terminate() reaches later. It prints
    // its address on standard output, which is read below.
    bus_->start(daemon, {"--session", "--nofork", "--print-address=1"});
    // Returning here leaves serviceConnection_ null, which SetUp takes as the sign to skip; bus_
    // is still cleaned up at the end of the suite.
    if (!bus_->waitForStarted() || !bus_->waitForReadyRead()) {
      return;
    }
    const QByteArray address = bus_->readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    serviceConnection_ =
        new QDBusConnection(QDBusConnection::connectToBus(QString(address), "fake-screen-saver"));
  }

  static void TearDownTestSuite() {
    // Deleting the object gives up only a handle; the named connection closes with
    // disconnectFromBus, while the daemon is still running.
    delete serviceConnection_;
    serviceConnection_ = nullptr;
    QDBusConnection::disconnectFromBus("fake-screen-saver");
    if (bus_ != nullptr) {
      bus_->terminate();
      bus_->waitForFinished();
      delete bus_;
      bus_ = nullptr;
    }
  }

  void SetUp() override {
    if (serviceConnection_ == nullptr || !serviceConnection_->isConnected()) {
      GTEST_SKIP() << "no dbus-daemon to run a session bus";
    }
    serviceThread_.start();
  }

  void TearDown() override {
    // TearDown also runs after a skipped SetUp or a test without a service, so both pointers may
    // be null. The service leaves the bus first, then its thread ends, and only then is the object
    // destroyed, so no call can be running in it.
    if (serviceConnection_ != nullptr && service_ != nullptr) {
      serviceConnection_->unregisterObject(kPath);
      serviceConnection_->unregisterService(kService);
    }
    serviceThread_.quit();
    serviceThread_.wait();
    service_.reset();
  }

  FakeScreenSaver& OfferService() {
    // The object has no parent, which moveToThread requires. The path is registered before the
    // name, so whoever finds the service also finds its object.
    service_ = std::make_unique<FakeScreenSaver>();
    service_->moveToThread(&serviceThread_);
    EXPECT_TRUE(
        serviceConnection_->registerObject(kPath, service_.get(), QDBusConnection::ExportAllSlots));
    EXPECT_TRUE(serviceConnection_->registerService(kService));
    return *service_;
  }

  static QProcess* bus_;
  static QDBusConnection* serviceConnection_;
  QThread serviceThread_;
  std::unique_ptr<FakeScreenSaver> service_;
  platform::VirtualClock clock_;
  // Declared after clock_ because it is built with it. Each test gets a new one, so no kept answer
  // passes from one test to the next.
  SystemScreenSaver screenSaver_{clock_};
};

QProcess* ScreenSaverBusTest::bus_ = nullptr;
QDBusConnection* ScreenSaverBusTest::serviceConnection_ = nullptr;

TEST_F(ScreenSaverBusTest, WithoutTheServiceNothingIsKnownAndThereIsNoWindow) {
  EXPECT_EQ(screenSaver_.IsRunning(), std::nullopt);
  EXPECT_EQ(screenSaver_.FindScreenSaverWindow(), platform::ScreenSaver::kNoWindow);
}

TEST_F(ScreenSaverBusTest, TheServicesAnswerIsKeptForASecond) {
  FakeScreenSaver& service = OfferService();

  EXPECT_EQ(screenSaver_.IsRunning(), false);
  service.active = true;
  // One millisecond short of the lifetime the old answer still holds, for the window lookup too,
  // and the service has been asked once. The next millisecond reaches the lifetime exactly and
  // brings a second call.
  clock_.AdvanceMs(SystemScreenSaver::kAnswerLifetimeMs - 1);
  EXPECT_EQ(screenSaver_.IsRunning(), false);
  EXPECT_EQ(screenSaver_.FindScreenSaverWindow(), platform::ScreenSaver::kNoWindow);
  EXPECT_EQ(service.activeCalls, 1);

  clock_.AdvanceMs(1);
  EXPECT_EQ(screenSaver_.IsRunning(), true);
  EXPECT_EQ(service.activeCalls, 2);
}

TEST_F(ScreenSaverBusTest, ARunningScreenSaverIsWokenAndAskedAboutAfresh) {
  FakeScreenSaver& service = OfferService();
  service.active = true;

  const std::intptr_t window = screenSaver_.FindScreenSaverWindow();
  ASSERT_NE(window, platform::ScreenSaver::kNoWindow);
  // The count is read without waiting, so the call must have reached the service by the time this
  // returns.
  screenSaver_.SendShiftKey(window);
  EXPECT_EQ(service.activityCalls, 1);

  // The clock has not moved since the first answer, so the second call can only come from the key
  // press having dropped the kept one.
  service.active = false;
  EXPECT_EQ(screenSaver_.IsRunning(), false);
  EXPECT_EQ(service.activeCalls, 2);
}

}  // namespace
}  // namespace orvexa::app

#include "SystemScreenSaverTest.moc"
