include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Gui Widgets PrintSupport)
include(${CMAKE_CURRENT_LIST_DIR}/QCustomPlotQt6Targets.cmake)
