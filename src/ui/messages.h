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
inline constexpr char kGuideOpenFailed[] = "Не удалось открыть руководство : ";  // + full path
inline constexpr char kCreateFileFailed[] = "Не удалось создать файл : ";        // + full path
inline constexpr char kWriteFileFailed[] = "Не удалось записать файл : ";        // + full path
// The service journal cannot be written; shown once, the work goes on.
inline constexpr char kJournalFailed[] =
    "Не удалось записать журнал обслуживания. Запись в устройство продолжается без журнала.";
// The plot: a file that cannot be read or is too large (+ full path), and the
// plot asked for before this session captured anything.
inline constexpr char kPlotFileReadFailed[] = "Не удалось прочитать файл : ";
inline constexpr char kPlotFileTooLarge[] = "Файл больше 64 МиБ, график не строится : ";
inline constexpr char kNoCaptureToPlot[] = "Осциллограмма ещё не снята.";

inline constexpr char kOpenDialogTitle[] = "Открыть файл";
inline constexpr char kSaveDialogTitle[] = "Сохранение файла";
inline constexpr char kOpenDialogFilters[] = "*.ini|*.ini|All Files|*.*";
inline constexpr char kSaveDialogFilters[] = "*.ini|*.ini;|All Files|*.*";

inline constexpr char kWindowTitle[] = "du-vozizir";

// The plot window's own words (the texts it shows of a plot come with the
// plot). F7 opens it, in both windows.
inline constexpr char kShowPlot[] = "Показать график";
inline constexpr char kShowPlotKey[] = "F7";
inline constexpr char kPlotWindowTitle[] = "График";  // "qv_1.txt — График"
inline constexpr char kPlotOpenFile[] = "Открыть файл…";
inline constexpr char kPlotPage[] = "Страница:";
inline constexpr char kPlotFitAll[] = "Показать всё";
inline constexpr char kPlotChannels[] = "Каналы:";
inline constexpr char kPlotOverlay[] = "Наложение";
inline constexpr char kPlotOverlayFile[] = "Файл для наложения…";
inline constexpr char kPlotCommaReading[] = "Запятая:";
inline constexpr char kPlotCommaAutomatic[] = "по данным";
inline constexpr char kPlotCommaDecimal[] = "десятичная запятая";
inline constexpr char kPlotCommaSeparator[] = "разделитель полей";
inline constexpr char kPlotExportPng[] = "Сохранить PNG…";
inline constexpr char kPlotExportSvg[] = "Сохранить SVG…";
inline constexpr char kPlotExportCsv[] = "Сохранить CSV…";
inline constexpr char kPlotCanvasName[] = "График";
inline constexpr char kPlotCanvasHelp[] =
    "Колесо мыши, + и − меняют масштаб, перетаскивание и стрелки сдвигают, Home показывает всё, "
    "щелчок ставит первый курсор, Shift+щелчок второй, запятая и точка двигают курсор, Page Up и "
    "Page Down листают страницы.";
inline constexpr char kPlotCursorName[] = "Курсоры";
inline constexpr char kPlotMeasurementsName[] = "Измерения";
inline constexpr char kPlotStatusName[] = "Состояние";
inline constexpr char kPlotFilesName[] = "Файлы";
inline constexpr char kPlotCaptureFilter[] = "Осциллограммы (*.txt);;Все файлы (*)";
inline constexpr char kPlotPngFilter[] = "PNG (*.png)";
inline constexpr char kPlotSvgFilter[] = "SVG (*.svg)";
inline constexpr char kPlotCsvFilter[] = "CSV (*.csv)";

// The maker's web address ("https://host/"), a build setting (QV_MAKER_URL);
// empty unless the build gives one. While it is empty, "Help" and the home
// link both open the user guide shipped with the program.
#ifndef QV_MAKER_URL
#define QV_MAKER_URL ""
#endif
inline constexpr char kMakerUrl[] = QV_MAKER_URL;
// The maker's user guide page, under kMakerUrl.
inline constexpr char kMakerGuidePath[] = "/Archive/html/du-vozizir_User_Guide.html";
// The home link shows the maker's address, or "User guide" without one.
inline constexpr const char* kHomeLinkCaption =
    sizeof(QV_MAKER_URL) > 1 ? QV_MAKER_URL : "User guide";

}  // namespace qv::text
