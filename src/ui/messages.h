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

// How the plot's picture is worked, for screen readers (its description).
inline constexpr char kPlotCanvasHelp[] =
    "Колесо мыши, + и − меняют масштаб, перетаскивание и стрелки сдвигают, Home показывает всё, "
    "щелчок ставит курсор 1, Shift+щелчок курсор 2, запятая и точка двигают курсор 1, Page Up и "
    "Page Down листают страницы.";

inline constexpr char kWindowTitle[] = "du-vozizir";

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

// The plot window (both toolkits) and its entry in the main window.
inline constexpr char kShowPlotMenuEntry[] = "Показать график\tF7";
inline constexpr char kPlotWindowTitle[] = "График осциллограммы";
inline constexpr char kPlotOpenFile[] = "Открыть файл...";
inline constexpr char kPlotPage[] = "Страница";
inline constexpr char kPlotChannels[] = "Каналы";
inline constexpr char kPlotOverlay[] = "Наложение";
inline constexpr char kPlotOpenOverlay[] = "Файл наложения...";
inline constexpr char kPlotCommaReading[] = "Запятая в числах";
inline constexpr char kPlotCommaAutomatic[] = "Запятая: по данным";
inline constexpr char kPlotCommaDecimal[] = "Запятая: десятичная";
inline constexpr char kPlotCommaSeparator[] = "Запятая: разделитель";
inline constexpr char kPlotFitAll[] = "Показать всё";
inline constexpr char kPlotSavePng[] = "PNG...";
inline constexpr char kPlotSaveSvg[] = "SVG...";
inline constexpr char kPlotSaveCsv[] = "CSV...";
inline constexpr char kPlotFiles[] = "Файлы";
inline constexpr char kPlotCanvas[] = "График";
inline constexpr char kPlotCursors[] = "Курсоры";
inline constexpr char kPlotMeasurements[] = "Измерения";
inline constexpr char kPlotStatus[] = "Состояние";
inline constexpr char kPlotOpenFilters[] = "Осциллограммы (*.txt)|*.txt|All Files|*.*";
inline constexpr char kPlotPngFilters[] = "PNG (*.png)|*.png";
inline constexpr char kPlotSvgFilters[] = "SVG (*.svg)|*.svg";
inline constexpr char kPlotCsvFilters[] = "CSV (*.csv)|*.csv";

}  // namespace qv::text
