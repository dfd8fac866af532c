@rem Starts the DOS game ZAVO-27 in DOSBox; z27.exe runs this file as the command GOLF.
@rem Change the path below to where DOSBox is installed.
@"C:\Program Files (x86)\DOSBox-0.74-3\DOSBox.exe" -c "mount c ." -c "c:" -c "GOLF.EXE" -c "exit"
