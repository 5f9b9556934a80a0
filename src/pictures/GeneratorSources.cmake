# The picture generator's sources, shared by the project's own build of it and
# the host build of a cross build (host/CMakeLists.txt).
set(orvexa_picture_generator_sources
  ApplicationIcon.cpp ApplicationIcon.h
  ButtonGlyphs.cpp ButtonGlyphs.h
  DialFaces.cpp DialFaces.h
  DrawingHelpers.cpp DrawingHelpers.h
  GeneratePictures.cpp
  LogoPicture.cpp LogoPicture.h
  NeedlePicture.cpp NeedlePicture.h
  PictureNames.h)
list(TRANSFORM orvexa_picture_generator_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
