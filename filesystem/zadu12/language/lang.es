Español
:1-to-1
1:1
:Fixed
Fijo
:Min/Max
Mín/Máx
:Zero/Max
Cero/Máx
:ABSVAL
VALABS
:EXPO %d
EXPO %d
:Deadband
Zona muerta
:3 Point
3 puntos
:5 Point
5 puntos
:7 Point
7 puntos
:9 Point
9 puntos
:11 Point
11 puntos
:13 Point
13 puntos
:Unknown
Desconocido
:1 sec
1 s
:5 sec
5 s
:10 sec
10 s
:30 sec
30 s
:60 sec
60 s
:GPS Coords
Coord. GPS
:GPS Alt.
Alt. GPS
:GPS Speed
Veloc. GPS
:GPS Time
Hora GPS
:RTC Time
Hora RTC
:Ok
Aceptar
:Cancel
Cancelar
:None
Ninguno
:AIL
ALE
:ELE
ELE
:THR
ACE
:RUD
TIM
:Left
Izq.
:Right
Der.
:Down
Abajo
:Up
Arriba
:Enter
Intro
:Exit
Salir
:Ch
C
:Virt
Virt
:PPM
PPM
:Simple
Simple
:Expo&DR
Expo&DR
:Complex
Complejo
:Cyclic1
Cíclico1
:Cyclic2
Cíclico2
:Cyclic3
Cíclico3
:Advanced
Avanzado
:Standard
Estándar
:Yes
Sí
:No
No
:Symmetric
Simétrico
:Pos
Pos
:Neg
Neg
:Smooth
Suave
:Point
Punto
:Pos/Neg
Pos/Neg
:Value
Valor
:Reversed
Invertido
:Normal
Normal
:Off
Apagado
:Scale%s
Escala%s
:Revert
Deshacer
:Reverse
Invertir
:Fail-safe
Failsafe
:Safety
Seguridad
:Safe Val
Val. seguro
:Min Limit
Límite mín
:Max Limit
Límite máx
:Subtrim
Subtrim
:Speed
Velocidad
:CYC
CIC
:replace
reemplazar
:mult
mult
:add
sumar
:max
máx
:min
mín
:delay
retardo
:New
Nuevo
:Mixer
Mezcla
:Low-Rate
Tasa baja
:Mid-Rate
Tasa media
:Trim
Trim
:No Trim
Sin trim
:Src
Orig
:Curve
Curva
:Scale
Escala
:Offset
Desfase
:Switch1
Interr1
:Switch2
Interr2
:High-Rate
Tasa alta
:Linked
Enlazado
:Mixers
Mezclas
:Page
Página
:Switch
Interr
:Mux
Mux
:Move sticks and knobs\nto max & min positions\nthen press ENT
Mueva palancas y mandos\na las posiciones máx y mín\ny pulse ENT
:Input %d: Max: %d Min: %d Zero: %d\n
Entrada %d: máx %d mín %d cero %d\n
:Calibration done.\n \nPress ENT.
Calibración hecha.\n \nPulse ENT.
:Center all \nsticks and knobs\nthen press ENT
Centre todas \nlas palancas y mandos\ny pulse ENT
:Touch target %d
Toque el objetivo %d
:Touch Test
Prueba táctil
:Touch Calibrate
Calibrar táctil
:Touch to Unlock
Toque para desbloq.
:Touch to Lock
Toque para bloquear
:%d bytes left
%d bytes libres
:Enable
Activar
:Reset
Reiniciar
:Sample Rate
Frecuencia
:Select
Elegir
:All
Todo
:Debuglog
Registro
: is %d%%, safe value = %d%%\n
 está en %d%%, valor seguro = %d%%\n
:Binding is in progress...\nMake sure model is on!\n\nPressing OK will NOT cancel binding procedure\nbut will allow full control of Tx.
Emparejando...\n¡El modelo debe estar encendido!\n\nOK NO cancela el emparejamiento\npero devuelve el control de la emisora.
:\n\nBinding will end in %d seconds...
\n\nEl emparejamiento acaba en %d s...
:Binding
Emparejando
:Low Battery
Batería baja
:Critical battery level detected.\nSettings have been saved.\nAny future configuration settings\nwill NOT be saved.\n\nChange batteries now!
Nivel crítico de batería.\nLos ajustes se han guardado.\nLos ajustes posteriores\nNO se guardarán.\n\n¡Cambie las baterías ya!
:Missing Modules:\n
Módulos ausentes:\n
:Module Error
Error de módulo
:Model needs to be reset\nin order to switch to the standard mixer
Hay que reiniciar el modelo\npara pasar a la mezcla estándar
:Standard Mixer
Mezcla estándar
:Do you really want\nto reset the\n permanent timer %d?
¿Seguro que quiere\nreiniciar el\n temporizador permanente %d?
:Reset Permanent Timer?
¿Reiniciar temp. permanente?
:Model
Modelo
:Menu
Menú
:Page Config
Config. página
:Type
Tipo
:Add
Añadir
:Template
Plantilla
:Load
Cargar
:Edit
Editar
:Delete
Borrar
:Small-box
Caja peq.
:Big-box
Caja grande
:Toggle
Conmutador
:Bargraph
Barra
:V-trim
Trim V
:H-trim
Trim H
:Battery
Batería
:TxPower
Potencia Tx
:Load Model
Cargar modelo
:Save Model as...
Guardar como...
:Load Model Template
Cargar plantilla
:Select Icon
Elegir icono
:Load Layout
Cargar diseño
: (unsaved)
 (sin guardar)
:Default
Predeterm.
:Load...
Cargar...
:Copy To...
Copiar a...
:Template..
Plantilla..
:Helicopter
Helicóptero
:Airplane
Avión
:Multirotor
Multirrotor
:Channel
Canal
:Stick
Palanca
:Extend
Extendido
:Icon
Icono
:Re-Init
Reiniciar
:Bind
Emparejar
:File
Archivo
:Mixer GUI
Interfaz mezcla
:Model name
Nombre
:Model type
Tipo de modelo
:PPM In
Entrada PPM
:Protocol
Protocolo
:# Channels
Nº canales
:Tx power
Potencia Tx
:Fixed ID
ID fijo
:Swash type
Tipo plato
:ELE Inv
Inv ELE
:AIL Inv
Inv ALE
:COL Inv
Inv COL
:ELE Mix
Mezcla ELE
:AIL Mix
Mezcla ALE
:COL Mix
Mezcla COL
:Inverted
Invertido
:Trainer Cfg (Channel)
Entrenador (canal)
:Trainer Cfg (Stick)
Entrenador (palanca)
:PPMIn Cfg (Extend)
Entrada PPM (ext.)
:Num Channels
Nº canales
:Trainer Sw
Interr. entren.
:Center PW
Pulso central
:Delta PW
Delta pulso
:Main page
Página principal
:Main menu
Menú principal
:Set permanent timer
Ajustar temp. permanente
:Real Time Clock
Reloj
:Model menu
Menú modelo
:Transmitter menu
Menú emisora
:USB
USB
:Model setup
Ajuste modelo
:D/R & Exp
D/R & Expo
:Travel adjust
Recorrido
:Throttle curves
Curvas de gas
:Pitch curves
Curvas de paso
:Throttle hold
Bloqueo de gas
:Gyro sense
Ganancia giro
:Swash
Plato
:Switch assignment
Asignar interruptores
:Timers
Temporizadores
:Telemetry config
Config. telemetría
:Trims
Trims
:Datalog
Registro datos
:Main page config
Config. página princ.
:Transmitter config
Config. emisora
:Channel monitor
Monitor canales
:Telemetry monitor
Monitor telemetría
:Range Test
Prueba alcance
:Input monitor
Monitor entradas
:Button monitor
Monitor botones
:Scanner
Escáner
:Welcome
Bienvenido
:Select Language
Elegir idioma
:Telemetry
Telemetría
:is not supported
no está disponible
:is turned off
está desactivada
:Stop test
Parar prueba
:Start test
Iniciar prueba
:Power reduced to
Potencia reducida a
:from
desde
:No range test possible.
Prueba de alcance imposible.
:Move Up
Subir
:Move Down
Bajar
:Copy To
Copiar a
:Insert
Insertar
:Remove
Quitar
:Save
Guardar
:Day
Día
:Month
Mes
:Year
Año
:Second
Segundo
:Minute
Minuto
:Hour
Hora
:YYYY-MM-DD
AAAA-MM-DD
:MM/DD/YYYY
MM/DD/AAAA
:DD.MM.YYYY
DD.MM.AAAA
:Mon DD YYYY
Mes DD AAAA
:DD. Mon YYYY
DD. Mes AAAA
:DD.MM.YY
DD.MM.AA
:hh:mm:ss
hh:mm:ss
:hh:mm:ss am/pm
hh:mm:ss am/pm
:Date format
Formato fecha
:Time format
Formato hora
:value to set
valor a fijar
:Set date
Fijar fecha
:Set time
Fijar hora
:resulting value
valor resultante
:Turn Off
Apagar
:Turn On
Encender
:Average
Media
:Peak
Pico
:Att.: -20dB
Aten.: -20dB
:Att.: 0dB
Aten.: 0dB
:PIT
PASO
:AUX
AUX
:Idle Up 1
Idle Up 1
:Idle Up 2
Idle Up 2
:Thr hold
Bloq. gas
:Manual
Manual
:Auto
Auto
:On
Encendido
:Invalid model ini!
¡Archivo de modelo no válido!
:Mode
Modo
:Enabled
Activado
:LIN
LIN
:GEAR
TREN
:AUX2
AUX2
:PIT Mix
Mezcla PASO
:Servo
Servo
:Fly mode
Modo de vuelo
:D/R&Exp -AIL
D/R&Expo ALE
:D/R&Exp -ELE
D/R&Expo ELE
:D/R&Exp -RUD
D/R&Expo TIM
:Hold position
Posición de bloqueo
:Alarm
Alarma
:stopwatch
cronómetro
:stop-prop
crono-prop
:countdown
cuenta atrás
:cntdn-prop
atrás-prop
:permanent
permanente
:Control
Control
:Set to
Fijar a
:Reset sw
Interr. reinicio
:Start
Inicio
:Set
Fijar
:actual value
valor actual
:value to add or set
valor a sumar o fijar
:Pos 0
Pos 0
:Pos 1
Pos 1
:Pos 2
Pos 2
:On/Off
Enc./Apag.
:Momentary
Momentáneo
:Input
Entrada
:Trim -
Trim -
:Trim +
Trim +
:Trim Step
Paso del trim
:Generic settings
Ajustes generales
:Language
Idioma
:Stick mode
Modo palancas
:Touch screen
Pantalla táctil
:Sticks
Palancas
:Clock
Reloj
:Buzzer settings
Ajustes de sonido
:Power On alarm
Alarma encendido
:Battery alarm
Alarma batería
:Alarm interval
Intervalo alarma
:Buzz volume
Volumen
:Power-down alert
Aviso apagado
:LCD settings
Ajustes pantalla
:Backlight
Retroiluminación
:Dimmer time
T. atenuación
:Dimmer target
Nivel atenuado
:Timer settings
Ajustes temporizador
:Prealert time
Tiempo preaviso
:Prealert interval
Intervalo preaviso
:Timeup interval
Intervalo final
:Telemetry settings
Ajustes telemetría
:Temperature
Temperatura
:Length
Longitud
:Mode %d
Modo %d
:Fahrenheit
Fahrenheit
:Celsius
Celsius
:Feet
Pies
:Meter
Metro
:Change
Cambiar
:Calibrate
Calibrar
:Tarvix FW version:
Versión Tarvix:
:USB Filesystem is currently 
El sistema de archivos USB está 
:Press 'Ent' to turn USB Filesystem
Pulse 'Ent' para cambiar el sistema USB
:Chan mode
Modo canales
:COL Limit
Límite COL
:F.Log filter
Filtro F.Log
:WLToys ext.
Ext. WLToys
:Outputs
Salidas
:Servo Hz
Servo Hz
:RX ID
ID RX
:RX ID2
ID RX2
:Format
Formato
:Freq-Fine
Frec. fina
:Freq-Course
Frec. gruesa
:Failsafe
Failsafe
:Hold
Mantener
:NoPulse
Sin pulso
:Freq-Coarse
Frec. gruesa
:Re-bind
Reemparejar
:USE A.ACK
Usar A.ACK
:DynTrim
Trim dinám.
:Dyn Trims
Trims dinám.
:Expert
Experto
:Notch PW
Ancho pausa
:Frame Size
Tamaño trama
:Radio
Radio
:Tx Power
Potencia Tx
:RF Channel
Canal RF
:Date
Fecha
:Fades
Pérdidas
:Loss
Pérdida
:Holds
Bloqueos
:RxV
RxV
:Volt
Tensión
:Bat
Bat
:RPM
RPM
:Temp
Temp
:Amps
Corriente
:AirSpd
Vel. aire
:Alt.
Alt.
:Alt.max
Alt.máx
:Latitude
Latitud
:Longitude
Longitud
:Altitude
Altitud
:Time
Hora
:SatCount
Satélites
:Heading
Rumbo
:Timer
Temporizador
:The test sends at the lowest power.\nWalk away from the model and check that it\nstill follows the sticks; the power comes back\nwhen the test stops.
La prueba emite con la potencia más baja.\nAléjese del modelo y compruebe que sigue\nlas palancas; la potencia vuelve\nal parar la prueba.
:A range test needs a radio module with a power\namplifier and a power above 100uW.
La prueba de alcance necesita un módulo de radio\ncon amplificador y una potencia mayor de 100uW.
:No mixer drives this channel.\nChoose a template with the arrows above,\nthen Ok to keep it.
Ninguna mezcla mueve este canal.\nElija una plantilla con las flechas de arriba\ny pulse Aceptar para guardarla.
:Input %d: not moved, calibration kept\n
Entrada %d: sin mover, calibración conservada\n
:Calibration done.\nControls that did not move\nkeep their calibration.\nPress ENT.
Calibración hecha.\nLos mandos que no se movieron\nconservan su calibración.\nPulse ENT.
:empty
vacío
:Overwrite model %d '%s'?
¿Sobrescribir el modelo %d '%s'?
:Load template '%s'\nover model %d '%s'?
¿Cargar la plantilla '%s'\nsobre el modelo %d '%s'?
:Reset model %d '%s'?
¿Reiniciar el modelo %d '%s'?
:Couldn't save %s:\n%s\n
No se pudo guardar %s:\n%s\n
:Ok: try again
Aceptar: reintentar
:Cancel:
Cancelar:
:Save failed
Error al guardar
:go on without saving
seguir sin guardar
:stay on this model
quedarse en este modelo
:back to the list
volver a la lista
:%s is damaged at line %d
%s está dañado en la línea %d
:%s could not be read
No se pudo leer %s
:end without saving
terminar sin guardar
