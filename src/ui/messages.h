#pragma once

// The program's own words, in one place. UTF-8; the window shows them as they
// stand.

namespace qv::text {

inline constexpr char kNoLink[] = " Связь не установлена откройте Сом - порт.";
inline constexpr char kPortOpenFailed[] = "Не удалось открыть порт : ";  // + port name + "."
inline constexpr char kErrorTitle[] = "Ошибка";
inline constexpr char kFileOpenFailed[] = "Не удалось открыть файл!";
inline constexpr char kFileSaveFailed[] = "Не удалось сохранить файл!";
inline constexpr char kBadFileFormat[] = "Неверный формат файла!";
inline constexpr char kNoDeviceAnswer[] = "Нет ответа от устройства.";
inline constexpr char kCreateFileFailed[] = "Не удалось создать файл : ";  // + full path
inline constexpr char kWriteFileFailed[] = "Не удалось записать файл : ";  // + full path

inline constexpr char kOpenDialogTitle[] = "Открыть файл";
inline constexpr char kSaveDialogTitle[] = "Сохранение файла";
inline constexpr char kOpenDialogFilters[] = "*.ini|*.ini|All Files|*.*";
inline constexpr char kSaveDialogFilters[] = "*.ini|*.ini;|All Files|*.*";

inline constexpr char kWindowTitle[] = "du-vozizir";
inline constexpr char kHomePage[] = "https://du-vozizir.example/";
inline constexpr char kUserGuide[] =
    "https://du-vozizir.example/Archive/html/du-vozizir_User_Guide.html";

}  // namespace qv::text
