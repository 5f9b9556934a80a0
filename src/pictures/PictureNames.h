#pragma once

#include <QString>

namespace orvexa::pictures {

// File names of the generated pictures. The dial pictures are read by these
// bare names from the working directory; all of them are also compiled in.
inline constexpr char kNeedle[] = "kaz.bmp";
inline constexpr char kPositionFace[] = "bckg_pos.jpg";
inline constexpr char kTachoFace[] = "bckg_tah.jpg";
inline constexpr char kLogo[] = "logo.png";
inline constexpr char kHideToggleGlyph[] = "glyph_hide.png";  // up, disabled, down, held
inline constexpr char kProgGlyph[] = "glyph_prog.png";        // normal, disabled
inline constexpr char kReadGlyph[] = "glyph_read.png";        // normal, disabled
inline constexpr char kSaveGlyph[] = "glyph_save.png";
inline constexpr char kLoadGlyph[] = "glyph_load.png";
inline constexpr char kApplicationIcon[] = "app_icon.png";

// The compiled-in copy of a generated picture: ":/pictures/<fileName>".
QString CompiledPicturePath(const QString& fileName);

}  // namespace orvexa::pictures
