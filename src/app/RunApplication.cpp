/*
 * Builds the program's objects on the stack of one function, shows the main window and runs the
 * message loop. The state, link and services come first because the main window is built from
 * them; being locals, they are destroyed in reverse order, the windows before the link and the
 * link before its state. A capture wanted from the start begins before the main window exists and
 * is then handed to its Chart window.
 */
#include "app/RunApplication.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>

#include "app/DesktopServicesQt.h"
#include "app/LinkNotices.h"
#include "app/VirtualPace.h"
#include "capture/CaptureHeader.h"
#include "chart/ChartWindow.h"
#include "chart/LinkCapture.h"
#include "link/InterfaceLink.h"
#include "link/USBtoOrvexa_Variables.h"
#include "mainwindow/DesignFonts.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "pictures/PictureNames.h"
#include "platform/ProcessPriority.h"
#include "platform/SettingsLocation.h"
#include "platform/SystemServices.h"
#include "widgets/QtUserDialogs.h"

#ifndef ORVEXA_MAKER_WEB_ADDRESS
// A build can define its own address; this one is used otherwise.
#define ORVEXA_MAKER_WEB_ADDRESS "https://www.orvexa.example/"
#endif

namespace orvexa::app {

namespace {

// The window the link's notices go to, for as long as it is there.
class NoticesShownOn {
 public:
  NoticesShownOn(LinkNotices* notices, mainwindow::TForm1& window) : notices_(notices) {
    if (notices_ != nullptr) {
      notices_->ShowOn(&window);
    }
  }
  // Declared after the main window, this object is destroyed before it. From then on Post keeps
  // notices waiting and queues nothing to a window that is going.
  ~NoticesShownOn() {
    if (notices_ != nullptr) {
      notices_->ShowOn(nullptr);
    }
  }
  // A copy's destructor would take the window away from the notices while the original still stood
  // for it.
  NoticesShownOn(const NoticesShownOn&) = delete;
  NoticesShownOn& operator=(const NoticesShownOn&) = delete;

 private:
  LinkNotices* notices_;
};

}  // namespace

int RunApplication(int& argc, char** argv, ftdi::FtDriver& driver, platform::Clock& clock,
                   const ApplicationOptions& options) {
  // Qt keeps a reference to argc, so the caller's variable must outlive the application object.
  QApplication application(argc, argv);
  // The application's name is its title; window captions stay exactly as
  // designed, so no display name is appended to them.
  QApplication::setApplicationName("Orvexa interface");
  QApplication::setDesktopFileName("example.orvexa.OrvexaInterface");
  QApplication::setWindowIcon(QIcon(pictures::CompiledPicturePath(pictures::kApplicationIcon)));
  mainwindow::InstallFontSubstitutes();

  link::SharedState state;
  widgets::QtUserDialogs dialogs;
  link::InterfaceLink link(state, driver, clock, dialogs,
                           platform::LocateSettingsFile(options.executablePath));
  platform::SystemProcessPriority priority;
  platform::SystemServices system(clock, priority);
  SystemScreenSaver screenSaver(clock);
  DesktopUrlOpener urlOpener;

  chart::LinkCaptureServices linkCapture;
  linkCapture.driver = options.capture;
  // Holds `options` by reference, which the caller keeps until the loop has ended. The header is
  // made anew for each call.
  linkCapture.header = [&options] {
    return capture::HeaderForThisProgram(options.programName, options.driverName);
  };
  // Before the main window first talks to the box, so that the capture
  // holds the whole session.
  std::unique_ptr<chart::LinkCapture> captureFromStart;
  // Read before the capture starts, so that it is no later than the first exchange captured.
  const std::uint32_t captureStartTick = clock.TickCount();
  if (!options.captureFile.empty() && options.capture != nullptr) {
    std::string failure;
    captureFromStart =
        chart::LinkCapture::Start(*options.capture, options.captureFile, linkCapture.header(),
                                  linkCapture.sizeLimitBytes, &failure);
    // The program ends here and does not run on without the capture that was asked for.
    if (captureFromStart == nullptr) {
      std::cerr << options.programName << ": " << failure << '\n';
      return 1;
    }
  }

  mainwindow::TForm1 Form1({state, link, system, dialogs, clock, screenSaver, urlOpener,
                            ORVEXA_MAKER_WEB_ADDRESS, linkCapture});
  const NoticesShownOn notices(options.notices, Form1);
  if (captureFromStart != nullptr) {
    Form1.Chart->Recording->TakeCapture(std::move(captureFromStart), captureStartTick);
  }
  dialogs.SetParentWindow(&Form1);
  panel::TForm2 Form2(&Form1);
  Form1.SetPanel(&Form2);
  if (options.virtualClock != nullptr) {
    new VirtualPace(Form1, state, *options.virtualClock, options.fast);
  }
  Form1.show();
  // Calling an empty std::function would throw.
  if (options.afterStart) {
    options.afterStart(Form1);
  }
  if (!options.driverProblem.empty()) {
    // The timer can fire only once the loop below runs, and is dropped if the window is gone by
    // then. What it refers to outlasts the loop.
    std::cerr << options.driverProblem << '\n';
    // Over the main window, once it is on the screen.
    QTimer::singleShot(0, &Form1,
                       [&dialogs, &options] { dialogs.ShowError(options.driverProblem); });
  }
  return QApplication::exec();
}

}  // namespace orvexa::app
