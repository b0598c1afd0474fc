/*
 * Gives each uniform number a fixed kick-off place, set as fractions of field length L and width W
 * in the team's own frame. The constructor leaves a provisional place. init overwrites x, y and
 * theta, and it ends the process on a bad number.
 */
#include "world/teamformation.h"

#include <cstdio>
#include <cstdlib>

form_t::form_t(double L_, double W_) : L(L_), W(W_), x(-1.0), y(0.0), theta(0.0) {}

bool check_player_number(long n)
{
    if (n >= 1 && n <= 11) return true;
    fprintf(stderr, "player_number error: given %ld\n", n);
    return false;
}

void form_t::init(int n)
{
    // A bad number ends the process here, so the default case only ever sees 11.
    if (!check_player_number(n)) exit(1);
    switch (n) {
        case 1:  // goalkeeper on the goal line
            x = -L / 2.0;
            y = 0.0;
            break;
        case 2:  // kick-off taker, just behind the ball
            x = -1.5;
            y = 0.0;
            break;
        case 3:
            // Equal to -L / 7; with L = 21 that is -3 m.
            x = 6.0 * L / 7.0 - L;
            y = W / 5.0;
            break;
        case 4:  // in front of the centre line
            x = L - 8.0 * L / 9.0;
            y = -W / 8.0;
            break;
        case 5:
            x = -L / 6.0;
            y = -W / 8.0;
            break;
        case 6:
            x = -L / 2.6;
            y = W / 11.0;
            break;
        case 7:
            x = -L / 2.6;
            y = 0.0;
            break;
        case 8:
            x = -L / 2.6;
            y = -W / 11.0;
            break;
        case 9:
            x = -L / 3.2;
            y = W / 20.0;
            break;
        case 10:
            x = -L / 3.2;
            y = 0.0;
            break;
        default:  // 11
            x = -L / 3.2;
            y = -W / 20.0;
            break;
    }
    theta = 0.0;
}
