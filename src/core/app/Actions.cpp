/*
 * Holds the fixed table of each main-window action's name, caption, hint and shortcut, and looks
 * rows up by action id. ActionTextOf indexes the table by the enum's numeric value without
 * searching. Each row's position must therefore equal its id, and a new action needs a row
 * inserted at the matching place. AllActionTexts hands out the whole table for code that binds
 * every action in one pass. An empty shortcut text means the action has no shortcut.
 */
#include "Actions.h"

namespace {

using enum ActionId;

// The rows follow ActionId order exactly, from ActionDataFileOpen at index 0 to
// ActionCancelCommand last. Their count equals ActionCount.
const std::array<ActionText, ActionCount> Texts = {{
    {ActionDataFileOpen, u"ActionDataFileOpen", u"Открыть файл данных", u"Открыть файл данных", "Ctrl+O"},
    {ActionSaveDataToFile, u"ActionSaveDataToFile", u"Сохранить данные из памяти ОРВЕКС2",
     u"Сохранить принятые из памяти ОРВЕКС2 данные в файл", "Ctrl+S"},
    {ActionShowGraphic, u"ActionShowGraphic", u"Показать график", u"Показать график", ""},
    {ActionExportToExcel, u"ActionExportToExcel", u"Экспорт в Excel", u"Экспорт в Excel", "Ctrl+E"},
    {ActionPrgSettings, u"ActionPrgSettings", u"Настройки программы", u"Настройки программы", ""},
    {ActionFileExit, u"ActionFileExit", u"Выход", u"Выйти из программы", "Ctrl+Q"},
    {ActionConnect, u"ActionConnect", u"Подключить", u"Подключить прибор", ""},
    {ActionDisconnect, u"ActionDisconnect", u"Отключить", u"Отключить прибор", ""},
    {ActionDownloadData, u"ActionDownloadData", u"Принять данные из памяти ОРВЕКС2",
     u"Принять данные из памяти ОРВЕКС2", "F5"},
    {ActionCancelDataLoading, u"ActionCancelDataLoading", u"Прервать приём данных", u"Прервать чтение данных", ""},
    {ActionStartChainPolling, u"ActionStartChainPolling", u"Начать опрос косы",
     u"Начать опрос термокосы, подключенной к ОРВЕКС2", ""},
    {ActionStopChainPolling, u"ActionStopChainPolling", u"Остановить опрос косы",
     u"Остановить опрос термокосы, подключенной к ОРВЕКС2", ""},
    {ActionPcTimeSync, u"ActionPcTimeSync", u"Синхр. времени с ПК", u"Синхронизация времени ОРВЕКС2 с ПК",
     ""},
    {ActionStartMeas, u"ActionStartMeas", u"Выполнить замер косы ОРВЕКС2",
     u"Запустить выполнение замера косы, подключенной к ОРВЕКС2", ""},
    {ActionClearDeviceData, u"ActionClearDeviceData", u"Стереть все данные замеров",
     u"Стереть все замеры из памяти ОРВЕКС2", ""},
    {ActionShowMarkers, u"ActionShowMarkers", u"Маркеры объектов", u"Маркеры объектов", ""},
    {ActionReadMarkers, u"ActionReadMarkers", u"Считать маркеры объектов", u"Считать маркеры объектов", ""},
    {ActionWriteMarkers, u"ActionWriteMarkers", u"Записать маркеры объектов", u"Записать маркеры объектов",
     ""},
    {ActionHelpContents, u"ActionHelpContents", u"Содержание", u"Справочное руководство по программе", ""},
    {ActionAbout, u"ActionAbout", u"О программе", u"О программе", ""},
    {ActionCancelCommand, u"ActionCancelCommand", u"Прервать выполнение команды",
     u"Прервать выполнение команды прибором (Esc)", "Esc"},
}};

} // namespace

// The id's numeric value is the row index, with no lookup by the row's id field.
const ActionText &ActionTextOf(ActionId id) { return Texts[size_t(id)]; }

// The same array every time, in enum order.
const std::array<ActionText, ActionCount> &AllActionTexts() { return Texts; }
