#include "app/RunApplication.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <iostream>

#include "app/DesktopServicesQt.h"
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
#define ORVEXA_MAKER_WEB_ADDRESS "https://www.orvexa.example/"
#endif

namespace orvexa::app {

int RunApplication(int& argc, char** argv, ftdi::FtDriver& driver, platform::Clock& clock,
                   const ApplicationOptions& options) {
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

  mainwindow::TForm1 Form1(
      {state, link, system, dialogs, clock, screenSaver, urlOpener, ORVEXA_MAKER_WEB_ADDRESS});
  dialogs.SetParentWindow(&Form1);
  panel::TForm2 Form2(&Form1);
  Form1.SetPanel(&Form2);
  Form1.show();
  if (options.afterStart) {
    options.afterStart(Form1);
  }
  if (!options.driverProblem.empty()) {
    std::cerr << options.driverProblem << '\n';
    // Over the main window, once it is on the screen.
    QTimer::singleShot(0, &Form1,
                       [&dialogs, &options] { dialogs.ShowError(options.driverProblem); });
  }
  return QApplication::exec();
}

}  // namespace orvexa::app
