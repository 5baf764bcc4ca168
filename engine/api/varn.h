/* varn.h: the record validators as a library.
 *
 * One call of varn_validate is one run of a validator program: it is given
 * the record (71040, the contract record, or 71030, the person record), the
 * words of a command line and a working folder; it writes in that folder
 * exactly the files the program writes for that command line, and returns
 * the exit status the program ends with.  The console lines go to the
 * caller, or to the process's standard output and error, as the caller
 * asks.  Each broken rule the run reports reaches the caller as a record
 * (a finding), and the totals reach it at the end.
 *
 * Runs are independent: many runs one after another in one process give the
 * results of as many processes, and runs in different threads may go on at
 * once, each in its own working folder.  The process's working folder is
 * never changed; a run's file names are read against its own folder.
 *
 *     static void on_finding(void* context, const varn_finding* f) {
 *         printf("line %llu: rule %u of %s\n", (unsigned long long)f->line, f->rule, f->field_name);
 *     }
 *     ...
 *     const char* words[] = {"71040", "data.csv", "-x"};
 *     varn_callbacks calls = {0};
 *     calls.finding = on_finding;
 *     int status = varn_validate("71040", 3, words, "/srv/returns/0012", &calls);
 *
 * Everything a callback is handed is valid during the call only.
 *
 * The library changes no signal's handling.  A write past the process's file
 * size limit, or to a pipe whose reader has gone, raises SIGXFSZ or SIGPIPE,
 * which end the process unless the caller ignores them; the programs ignore
 * both, so that such a write is a failed write ("Can't write").
 */
#ifndef VARN_H
#define VARN_H

#include <stddef.h>
#include <stdint.h>

/* What the shared library shows of itself. */
#if defined(__GNUC__)
#define VARN_API __attribute__((visibility("default")))
#else
#define VARN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version: the validators' own ("2.27"). */
VARN_API const char* varn_version(void);

/* The rules version of a record ("1.3" for 71040, "1.2" for 71030), or NULL
   for a record the library does not have. */
VARN_API const char* varn_rules_version(const char* record);

/* One broken rule as the run reports it: in a normal run, an error line of
   the error file; in database mode, a line of the report stream. */
typedef struct varn_finding {
    uint64_t line;             /* the data line, from 1, as the error lines number it */
    uint64_t byte_offset;      /* where that line starts in the data file */
    const char* staff_id;      /* the record's identifier (STAFFID) as the error line shows it */
    size_t staff_id_length;
    int field_number;          /* from 1 */
    const char* field_name;    /* NUL-terminated */
    unsigned rule;             /* the rule number */
    int severity;              /* as the rule reported it */
    int is_error;              /* 1: an error (severity 10 or more); 0: a warning */
    const char* value;         /* the field's value, as the error line shows it */
    size_t value_length;
    const char* short_text;    /* the error text, when the run loaded the error texts; else NULL */
    size_t short_text_length;
    const char* message;       /* the long message, when the run loaded the rule texts
                                  (database mode); else NULL.  NUL-terminated. */
} varn_finding;

/* The breaks of one rule of the record, in the order of the rules summary. */
typedef struct varn_rule_count {
    unsigned rule;
    int field_number;
    int severity;              /* as compiled */
    uint64_t count;            /* breaks counted */
} varn_rule_count;

/* What the run came to. */
typedef struct varn_totals {
    int status;                /* the exit status (also varn_validate's answer) */
    uint64_t lines;            /* lines read, as the status file's NumberOfRecords */
    uint64_t errors;           /* as NumberOfErrors */
    uint64_t warnings;         /* as NumberOfWarnings */
    int stopped_at_limit;      /* 1: the maximum number of errors (-e) stopped the run */
    int data_structure_error;  /* 1: a data structure error ended the run, or was reported under -y */
    unsigned internal_error;   /* 0, or the internal error (1 to 6) that ended the run */
    const char* message;       /* the failure in the program's words, as a normal run writes it
                                  ("Can't open: data.csv"; "Internal Error: #4" for one that has
                                  no words), also in database mode, which writes none; or "" */
    const varn_rule_count* rules;  /* every rule of the record */
    size_t rule_count;
} varn_totals;

/* Where the run's console lines and records go.  Any member may be NULL. */
typedef struct varn_callbacks {
    void* context;             /* handed to every callback */
    /* The console: stream 1 is standard output, 2 standard error.  When NULL
       the bytes go to the process's own standard output and error. */
    void (*console)(void* context, int stream, const char* bytes, size_t length);
    /* Each reported broken rule, in report order. */
    void (*finding)(void* context, const varn_finding* finding);
    /* Once, at the end of every run, however it ended. */
    void (*totals)(void* context, const varn_totals* totals);
} varn_callbacks;

/* Runs the validator of `record` ("71040" or "71030") on the command line
   argv[0] to argv[argc - 1] (argv[0] is the program name as the status file
   records it) in the working folder `folder` (NULL or "": the process's).
   Returns the exit status the program gives for that command line.  A
   record the library does not have is refused (-1, internal error 1, and
   the message "Unknown record: ..." in the totals); a folder that cannot be
   opened ends the run as a file that cannot be opened does ("Can't open:
   folder", internal error 4).  The console callback is called as the
   program would write (-b does not wait for a key then); a callback must not
   call varn_validate itself. */
VARN_API int varn_validate(const char* record, int argc, const char* const* argv, const char* folder,
                           const varn_callbacks* callbacks);

#ifdef __cplusplus
}
#endif

#endif /* VARN_H */
