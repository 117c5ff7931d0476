; It has seen you: a shriek tearing up from a growl, the throat opening from "o" to "i".
i "Cry" 0    2.0 -4  260 880 560 0.35 1 4   1.15 0.6 0.15 0
i "Cry" 0.02 1.9 -10 130 300 210 0.3  0 2   0.75 0.9 0.3  0
