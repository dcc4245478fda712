save_image C:/d\
/a.png
:for n @ 09 11 -2
:for n @ 1 2
:next n
