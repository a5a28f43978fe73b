@echo off
rem The live bench: the installed gauges in your browser, clicked, flown and
rem heard. Close this window (or press Ctrl+C) to stop it. Options of
rem "tovrix serve" may follow, for instance --port N or --scenario FILE.
"%~dp0bin\tovrix.exe" --modules "%~dp0..\Gauges" serve --sounds "%~dp0.." --panel "%~dp0..\TOVRIX example\panel.cfg" --open %*
