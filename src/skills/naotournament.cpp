/*
 * Records a reference trial and writes its result. init stores the id, start time, start pose and
 * kick start point, and zeroes the end values. endT, endR and endK each refuse a time before the
 * start, store their end values, and pass one line to write_log for the file named by log_name.
 */
#include "skills/naotournament.h"

#include <cstdio>

#include "fileio/regular_file.h"

void Nao_ref_Tournament::init(int id_, double start_time_, double x, double y, double angle, double kick_x,
                              double kick_y)
{
    id = id_;
    start_time = start_time_;
    start_x = x;
    start_y = y;
    start_angle = angle;
    end_x = end_y = end_angle = 0;
    kick_start_x = kick_x;
    kick_start_y = kick_y;
    kick_end_x = kick_end_y = 0;
}

// For example, id 3 gives log_tournament_3.txt, relative to the working directory.
std::string Nao_ref_Tournament::log_name() const { return "log_tournament_" + std::to_string(id) + ".txt"; }

bool Nao_ref_Tournament::write_log(double time, int n, double ax, double ay, double aa, double bx, double by,
                                   double ba) const
{
    const std::string name = log_name();
    FILE* f = open_regular_file(name.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "Nao_ref_Tournament fopen %s FAILED\n", name.c_str());
        return false;
    }
    std::fprintf(f, "%.3f %.3f %d (%.3f %.3f %.3f) (%.3f %.3f %.3f)\n", start_time, time, n, ax, ay, aa, bx,
                 by, ba);
    // A write error may only show at flush or close, so both are checked before success is
    // reported. The file is closed on either path.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if ((std::fclose(f) != 0) || !ok) {
        std::fprintf(stderr, "Nao_ref_Tournament write %s FAILED\n", name.c_str());
        return false;
    }
    return true;
}

bool Nao_ref_Tournament::endT(double time, int n, double x, double y, double angle)
{
    // A call before init's start time stores and writes nothing.
    if (time < start_time) return false;
    end_x = x;
    end_y = y;
    end_angle = angle;
    return write_log(time, n, start_x, start_y, start_angle, end_x, end_y, end_angle);
}

bool Nao_ref_Tournament::endR(double time, int n, double x, double y, double angle)
{
    if (time < start_time) return false;
    end_x = x;
    end_y = y;
    // Angles below pi are shifted up by 2 pi, so -3.0 is logged as about 3.28.
    end_angle = angle < 3.141592653589793 ? angle + 6.283185307179586 : angle;
    // Unlike endT, the second field is 0.0 here, not the end time.
    return write_log(0.0, n, start_x, start_y, start_angle, end_x, end_y, end_angle);
}

bool Nao_ref_Tournament::endK(double time, int n, double x, double y)
{
    if (time < start_time) return false;
    kick_end_x = x;
    kick_end_y = y;
    return write_log(0.0, n, kick_start_x, kick_start_y, 0.0, kick_end_x, kick_end_y, 0.0);
}
