Русский
:1-to-1
1:1
:Fixed
Фикс.
:Min/Max
Мин/Макс
:Zero/Max
Ноль/Макс
:ABSVAL
МОДУЛЬ
:EXPO %d
ЭКСПО %d
:Deadband
Мёртв. зона
:3 Point
3 точки
:5 Point
5 точек
:7 Point
7 точек
:9 Point
9 точек
:11 Point
11 точек
:13 Point
13 точек
:Unknown
Неизвестно
:1 sec
1 с
:5 sec
5 с
:10 sec
10 с
:30 sec
30 с
:60 sec
60 с
:GPS Coords
Коорд. GPS
:GPS Alt.
Выс. GPS
:GPS Speed
Скор. GPS
:GPS Time
Время GPS
:RTC Time
Время RTC
:Ok
ОК
:Cancel
Отмена
:None
Нет
:AIL
ЭЛР
:ELE
РВ
:THR
ГАЗ
:RUD
РН
:Left
Влево
:Right
Вправо
:Down
Вниз
:Up
Вверх
:Enter
Ввод
:Exit
Выход
:Ch
К
:Virt
Вирт
:PPM
PPM
:Simple
Простой
:Expo&DR
Экспо&DR
:Complex
Сложный
:Cyclic1
Циклич.1
:Cyclic2
Циклич.2
:Cyclic3
Циклич.3
:Advanced
Расшир.
:Standard
Стандарт
:Yes
Да
:No
Нет
:Symmetric
Симметр.
:Pos
Пол
:Neg
Отр
:Smooth
Плавно
:Point
Точка
:Pos/Neg
Пол/Отр
:Value
Значение
:Reversed
Реверс
:Normal
Норма
:Off
Выкл
:Scale%s
Масштаб%s
:Revert
Отменить
:Reverse
Реверс
:Fail-safe
Failsafe
:Safety
Защита
:Safe Val
Безоп. знач.
:Min Limit
Мин. предел
:Max Limit
Макс. предел
:Subtrim
Субтрим
:Speed
Скорость
:CYC
ЦИК
:replace
замена
:mult
умнож
:add
сложить
:max
макс
:min
мин
:delay
задержка
:New
Новый
:Mixer
Микшер
:Low-Rate
Малые расх.
:Mid-Rate
Средн. расх.
:Trim
Трим
:No Trim
Без трима
:Src
Ист
:Curve
Кривая
:Scale
Масштаб
:Offset
Смещение
:Switch1
Тумбл1
:Switch2
Тумбл2
:High-Rate
Больш. расх.
:Linked
Связан
:Mixers
Микшеры
:Page
Стр.
:Switch
Тумблер
:Mux
Режим
:Move sticks and knobs\nto max & min positions\nthen press ENT
Переместите стики и ручки\nв крайние положения\nи нажмите ENT
:Input %d: Max: %d Min: %d Zero: %d\n
Вход %d: макс %d мин %d ноль %d\n
:Calibration done.\n \nPress ENT.
Калибровка готова.\n \nНажмите ENT.
:Center all \nsticks and knobs\nthen press ENT
Установите в центр \nвсе стики и ручки\nи нажмите ENT
:Touch target %d
Коснитесь цели %d
:Touch Test
Тест касаний
:Touch Calibrate
Калибр. экрана
:Touch to Unlock
Коснитесь: разблок.
:Touch to Lock
Коснитесь: блок.
:%d bytes left
Ост. %d байт
:Enable
Включить
:Reset
Сброс
:Sample Rate
Частота
:Select
Выбор
:All
Все
:Debuglog
Отладка
: is %d%%, safe value = %d%%\n
 = %d%%, безопасно = %d%%\n
:Binding is in progress...\nMake sure model is on!\n\nPressing OK will NOT cancel binding procedure\nbut will allow full control of Tx.
Идёт привязка...\nМодель должна быть включена!\n\nOK НЕ прервёт привязку,\nно вернёт управление пультом.
:\n\nBinding will end in %d seconds...
\n\nПривязка закончится через %d с...
:Binding
Привязка
:Low Battery
Батарея разряжена
:Critical battery level detected.\nSettings have been saved.\nAny future configuration settings\nwill NOT be saved.\n\nChange batteries now!
Критический заряд батареи.\nНастройки сохранены.\nДальнейшие изменения\nНЕ будут сохранены.\n\nЗамените батареи!
:Missing Modules:\n
Нет модулей:\n
:Module Error
Ошибка модуля
:Model needs to be reset\nin order to switch to the standard mixer
Для перехода на стандартный\nмикшер модель нужно сбросить
:Standard Mixer
Станд. микшер
:Do you really want\nto reset the\n permanent timer %d?
Действительно сбросить\nпостоянный\n таймер %d?
:Reset Permanent Timer?
Сбросить пост. таймер?
:Model
Модель
:Menu
Меню
:Page Config
Настр. стр.
:Type
Тип
:Add
Добавить
:Template
Шаблон
:Load
Загрузить
:Edit
Изменить
:Delete
Удалить
:Small-box
Мал. блок
:Big-box
Бол. блок
:Toggle
Переключ.
:Bargraph
Шкала
:V-trim
Трим В
:H-trim
Трим Г
:Battery
Батарея
:TxPower
Мощн. Tx
:Load Model
Загрузить модель
:Save Model as...
Сохранить как...
:Load Model Template
Загрузить шаблон
:Select Icon
Выбор значка
:Load Layout
Загрузить макет
: (unsaved)
 (не сохранено)
:Default
По умолч.
:Load...
Открыть
:Copy To...
Копировать в...
:Template..
Шаблон..
:Helicopter
Вертолёт
:Airplane
Самолёт
:Multirotor
Мультиротор
:Channel
Канал
:Stick
Стик
:Extend
Расшир.
:Icon
Значок
:Re-Init
Перезапуск
:Bind
Привязать
:File
Файл
:Mixer GUI
Вид микшера
:Model name
Имя модели
:Model type
Тип модели
:PPM In
Вход PPM
:Protocol
Протокол
:# Channels
Каналов
:Tx power
Мощность
:Fixed ID
Фикс. ID
:Swash type
Тип автомата
:ELE Inv
Инв РВ
:AIL Inv
Инв ЭЛР
:COL Inv
Инв ШАГ
:ELE Mix
Мик РВ
:AIL Mix
Мик ЭЛР
:COL Mix
Мик ШАГ
:Inverted
Инверсия
:Trainer Cfg (Channel)
Тренер (каналы)
:Trainer Cfg (Stick)
Тренер (стики)
:PPMIn Cfg (Extend)
Вход PPM (расш.)
:Num Channels
Каналов
:Trainer Sw
Тумблер тренера
:Center PW
Центр. импульс
:Delta PW
Дельта импульса
:Main page
Главная
:Main menu
Главное меню
:Set permanent timer
Пост. таймер
:Real Time Clock
Часы
:Model menu
Меню модели
:Transmitter menu
Меню пульта
:USB
USB
:Model setup
Настройка модели
:D/R & Exp
D/R и экспо
:Travel adjust
Расходы
:Throttle curves
Кривые газа
:Pitch curves
Кривые шага
:Throttle hold
Блок. газа
:Gyro sense
Чувств. гиро
:Swash
Автомат перекоса
:Switch assignment
Назначение тумблеров
:Timers
Таймеры
:Telemetry config
Настр. телеметрии
:Trims
Тримы
:Datalog
Журнал данных
:Main page config
Настр. главной
:Transmitter config
Настр. пульта
:Channel monitor
Монитор каналов
:Telemetry monitor
Монитор телеметрии
:Range Test
Тест дальности
:Input monitor
Монитор входов
:Button monitor
Монитор кнопок
:Scanner
Сканер
:Welcome
Добро пожаловать
:Select Language
Выбор языка
:Telemetry
Телеметрия
:is not supported
не поддерживается
:is turned off
выключена
:Stop test
Стоп теста
:Start test
Начать тест
:Power reduced to
Мощность снижена до
:from
с
:No range test possible.
Тест дальности невозможен.
:Move Up
Вверх
:Move Down
Вниз
:Copy To
Копировать в
:Insert
Вставить
:Remove
Убрать
:Save
Сохранить
:Day
День
:Month
Месяц
:Year
Год
:Second
Секунда
:Minute
Минута
:Hour
Час
:YYYY-MM-DD
ГГГГ-ММ-ДД
:MM/DD/YYYY
ММ/ДД/ГГГГ
:DD.MM.YYYY
ДД.ММ.ГГГГ
:Mon DD YYYY
Мес ДД ГГГГ
:DD. Mon YYYY
ДД. Мес ГГГГ
:DD.MM.YY
ДД.ММ.ГГ
:hh:mm:ss
чч:мм:сс
:hh:mm:ss am/pm
чч:мм:сс am/pm
:Date format
Формат даты
:Time format
Формат времени
:value to set
новое значение
:Set date
Уст. дату
:Set time
Уст. время
:resulting value
результат
:Turn Off
Выключить
:Turn On
Включить
:Average
Среднее
:Peak
Пик
:Att.: -20dB
Осл.: -20дБ
:Att.: 0dB
Осл.: 0дБ
:PIT
ШАГ
:AUX
AUX
:Idle Up 1
Idle Up 1
:Idle Up 2
Idle Up 2
:Thr hold
Блок. газа
:Manual
Ручн.
:Auto
Авто
:On
Вкл
:Invalid model ini!
Неверный файл модели!
:Mode
Режим
:Enabled
Включено
:LIN
ЛИН
:GEAR
ШАССИ
:AUX2
AUX2
:PIT Mix
Мик ШАГ
:Servo
Серво
:Fly mode
Режим полёта
:D/R&Exp -AIL
D/R&экспо ЭЛР
:D/R&Exp -ELE
D/R&экспо РВ
:D/R&Exp -RUD
D/R&экспо РН
:Hold position
Положение блок.
:Alarm
Сигнал
:stopwatch
секундомер
:stop-prop
секундомер-проп
:countdown
обр. отсчёт
:cntdn-prop
отсчёт-проп
:permanent
постоянный
:Control
Управление
:Set to
Установить
:Reset sw
Тумблер сброса
:Start
Старт
:Set
Задать
:actual value
текущее значение
:value to add or set
значение: прибавить или задать
:Pos 0
Пол 0
:Pos 1
Пол 1
:Pos 2
Пол 2
:On/Off
Вкл/Выкл
:Momentary
Кнопка
:Input
Вход
:Trim -
Трим -
:Trim +
Трим +
:Trim Step
Шаг трима
:Generic settings
Общие настройки
:Language
Язык
:Stick mode
Режим стиков
:Touch screen
Сенсорный экран
:Sticks
Стики
:Clock
Часы
:Buzzer settings
Настройки звука
:Power On alarm
Сигнал вкл.
:Battery alarm
Сигнал батареи
:Alarm interval
Интерв. сигнала
:Buzz volume
Громкость
:Power-down alert
Сигнал выкл.
:LCD settings
Настройки экрана
:Backlight
Подсветка
:Dimmer time
Время подсв.
:Dimmer target
Мин. яркость
:Timer settings
Настройки таймеров
:Prealert time
Время предупр.
:Prealert interval
Интерв. предупр.
:Timeup interval
Интерв. конца
:Telemetry settings
Настройки телеметрии
:Temperature
Температура
:Length
Длина
:Mode %d
Режим %d
:Fahrenheit
Фаренгейт
:Celsius
Цельсий
:Feet
Футы
:Meter
Метр
:Change
Изменить
:Calibrate
Калибровать
:Tarvix FW version:
Версия Tarvix:
:USB Filesystem is currently 
Файловая система USB сейчас 
:Press 'Ent' to turn USB Filesystem
Нажмите 'Ent', чтобы переключить USB
:Chan mode
Режим каналов
:COL Limit
Предел ШАГ
:F.Log filter
Фильтр F.Log
:WLToys ext.
Расш. WLToys
:Outputs
Выходы
:Servo Hz
Серво Гц
:RX ID
ID RX
:RX ID2
ID RX2
:Format
Формат
:Freq-Fine
Част. точно
:Freq-Course
Част. грубо
:Failsafe
Failsafe
:Hold
Удерж.
:NoPulse
Без импульсов
:Freq-Coarse
Част. грубо
:Re-bind
Перепривязка
:USE A.ACK
Исп. A.ACK
:DynTrim
Дин. трим
:Dyn Trims
Дин. тримы
:Expert
Эксперт
:Notch PW
Длит. паузы
:Frame Size
Размер кадра
:Radio
Радио
:Tx Power
Мощность Tx
:RF Channel
Канал RF
:Date
Дата
:Fades
Замирания
:Loss
Потери
:Holds
Удержания
:RxV
RxV
:Volt
Напряж.
:Bat
Бат
:RPM
Об/мин
:Temp
Темп
:Amps
Ток
:AirSpd
Возд. скор.
:Alt.
Выс.
:Alt.max
Выс.макс
:Latitude
Широта
:Longitude
Долгота
:Altitude
Высота
:Time
Время
:SatCount
Спутники
:Heading
Курс
:Timer
Таймер
:The test sends at the lowest power.\nWalk away from the model and check that it\nstill follows the sticks; the power comes back\nwhen the test stops.
Тест передаёт на минимальной мощности.\nОтойдите от модели и проверьте, что она\nслушается стиков; мощность вернётся\nпосле остановки теста.
:A range test needs a radio module with a power\namplifier and a power above 100uW.
Для теста дальности нужен радиомодуль\nс усилителем и мощность выше 100uW.
:No mixer drives this channel.\nChoose a template with the arrows above,\nthen Ok to keep it.
Этим каналом не управляет ни один микшер.\nВыберите шаблон стрелками вверху,\nзатем OK, чтобы сохранить.
:Input %d: not moved, calibration kept\n
Вход %d: не двигался, калибровка сохранена\n
:Calibration done.\nControls that did not move\nkeep their calibration.\nPress ENT.
Калибровка готова.\nНеподвижные органы управления\nсохранили калибровку.\nНажмите ENT.
:empty
пусто
:Overwrite model %d '%s'?
Перезаписать модель %d '%s'?
:Load template '%s'\nover model %d '%s'?
Загрузить шаблон '%s'\nв модель %d '%s'?
:Reset model %d '%s'?
Сбросить модель %d '%s'?
:Couldn't save %s:\n%s\n
Не удалось сохранить %s:\n%s\n
:Ok: try again
ОК: повторить
:Cancel:
Отмена:
:Save failed
Ошибка сохранения
:go on without saving
продолжить без сохранения
:stay on this model
остаться на этой модели
:back to the list
назад к списку
:%s is damaged at line %d
%s повреждён в строке %d
:%s could not be read
Не удалось прочитать %s
:end without saving
выйти без сохранения
