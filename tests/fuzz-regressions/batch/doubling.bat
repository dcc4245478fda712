:let a $b$$b$
:let b $c$$c$
:let c $d$$d$
:let d $e$$e$
:let e $f$$f$
:let f $g$$g$
:let g $h$$h$
:let h $i$$i$
:let i $j$$j$
:let j $k$$k$
:let k $l$$l$
:let l $m$$m$
:let m $n$$n$
:let n $o$$o$
:let o $p$$p$
:let p $q$$q$
:let q $r$$r$
:let r $s$$s$
:let s $t$$t$
:let t $u$$u$
:let u xxxxxxxxxxxxxxxx
:for z $a$ 1 3
save_image $a$
:echo $a$
:next z
