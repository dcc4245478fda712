:for i $=i$ 11818 18 -2
n  @ÿ9‘9 11 -2r
:f
n 1$.png
:next i
