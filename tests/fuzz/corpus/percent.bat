echo %OS% %P:~1,2% %P:P=Q% %~nx1 %* 50% %%
