:for i $i$ 1 3
save_image a$i$.png
:next i
