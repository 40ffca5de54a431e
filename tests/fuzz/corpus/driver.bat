@echo off
cls
for %%i in (01,02) do call creach %%i test.in%%i test.in test.ou%%i test.out
