; The kill: a roar from a shriek down into the chest, "a" closing to "u", as rough as it gets, and
; over before the death screen's sting comes in.
i "Cry" 0    1.5 -3  520 620 140 0.1 0 2   1.0 1.0 0.25 0
i "Cry" 0    1.5 -9  260 310 70  0.1 0 2   0.65 1.0 0.4 0
