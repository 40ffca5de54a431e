@echo off
md Test%1
copy %2 Test%1\%3
copy %4 Test%1\%5
echo --- Done Test%1 ---
