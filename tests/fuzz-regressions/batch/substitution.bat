:let a $b$$b$
:let b xx
:echo $a$
seek_image "a # b" "" c # x
