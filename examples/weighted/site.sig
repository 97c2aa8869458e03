% Per-point standard deviations in millimetres: NAME new|old SX SY SZ, or
% NAME new|old SPLAN SHEIGHT; the defaults come from the command line.
% G106 and G111 were observed with a total station from pillars:
G106 new 2 3
G111 new 2 3
# GN203 comes from a traverse of 1987 that was never closed:
GN203 old 40 40 60
