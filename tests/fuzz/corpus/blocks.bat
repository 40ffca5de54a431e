(echo a
  echo b ^
 c) && echo "x & y" || for %i in (a "b c") do @echo %~i > f
