/* A caller of the installed library, in C: runs 71040 on the contract
 * sample with -x in the folder given and prints what the run hands back,
 * one finding a line, then the totals.
 *
 *     run_sample FOLDER
 */
#include <stdio.h>

#include <varn.h>

static void on_console(void* context, int stream, const char* bytes, size_t length) {
    (void)context;
    (void)stream;
    (void)bytes;
    (void)length;
}

static void on_finding(void* context, const varn_finding* f) {
    (void)context;
    printf("finding %llu %.*s %03d %s %u %s %d\n", (unsigned long long)f->line, (int)f->staff_id_length,
           f->staff_id, f->field_number, f->field_name, f->rule, f->is_error ? "error" : "warning", f->severity);
}

static void on_totals(void* context, const varn_totals* t) {
    (void)context;
    printf("totals lines %llu errors %llu warnings %llu limit %d internal error %u\n",
           (unsigned long long)t->lines, (unsigned long long)t->errors, (unsigned long long)t->warnings,
           t->stopped_at_limit, t->internal_error);
}

int main(int argc, char** argv) {
    const char* words[] = {"71040", "contract_sample.csv", "-x"};
    varn_callbacks calls = {0};
    int status;
    if (argc != 2) {
        fprintf(stderr, "Usage: run_sample FOLDER\n");
        return 2;
    }
    calls.console = on_console;
    calls.finding = on_finding;
    calls.totals = on_totals;
    printf("version %s rules %s\n", varn_version(), varn_rules_version("71040"));
    status = varn_validate("71040", 3, words, argv[1], &calls);
    printf("status %d\n", status);
    return 0;
}
