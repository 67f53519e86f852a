// The credits' shape: for each of the 31 jobs its title's text id and up to 15 names (Latin-1, at
// most 63 characters, the first empty one ending the row). The rows themselves are generated from
// the credits source by the data generator, which checks them; the check below runs again where
// the generated table is compiled.
#pragma once

constexpr int PV_CREDITS_JOBS = 31;
constexpr int PV_CREDITS_NAMES = 15;
// A name's UTF-16 buffer, its terminator included.
constexpr int PV_CREDITS_NAMELENGTH = 64;
// Jobs shown as section headings even without names.
constexpr int PV_CREDITS_HEADING1 = 0;
constexpr int PV_CREDITS_HEADING2 = 25;
// The job whose title ends the credits when it has scrolled out: it must have a name to be shown.
constexpr int PV_CREDITS_LASTJOB = PV_CREDITS_JOBS - 1;

struct PVCreditsJob {
    const char* id;
    const char* names[PV_CREDITS_NAMES];
};

constexpr bool pv_credits_named(const PVCreditsJob& job) { return job.names[0] != nullptr && job.names[0][0] != 0; }

// Every job has an id, no name is longer than its buffer allows and the last job has a name.
constexpr bool pv_credits_sound(const PVCreditsJob (&jobs)[PV_CREDITS_JOBS])
{
    for (const PVCreditsJob& job : jobs) {
        if (job.id == nullptr || job.id[0] == 0) return false;
        for (const char* name : job.names) {
            int length = 0;
            while (name != nullptr && name[length] != 0) ++length;
            if (length >= PV_CREDITS_NAMELENGTH) return false;
        }
    }
    return pv_credits_named(jobs[PV_CREDITS_LASTJOB]);
}
