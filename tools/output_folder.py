"""The command line of the scripts that write data files: the folder to write
into, or --in-place for the shipped folder in the source tree.  Without either
a script writes nothing, so the shipped files are only replaced when asked."""
import argparse
import os
import sys


def output_folder(description, shipped, argument):
    """Parses the command line and returns the folder to write into.

    shipped is the shipped folder, relative to the source tree's root (for
    example 'data'); argument is the name of the folder argument in the usage
    text.  --help prints the usage text; a wrong command line prints it to
    standard error and ends the script with exit status 2."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    parser = argparse.ArgumentParser(
        usage='%%(prog)s [-h] (%s | --in-place)' % argument,
        description=description,
        epilog='Either %s or --in-place is required.' % argument)
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument('folder', nargs='?', metavar=argument,
                       help='the folder to write the files into (created if missing)')
    where.add_argument('--in-place', action='store_true',
                       help='write into %s/ of the source tree, replacing the shipped files' % shipped)
    args = parser.parse_args()
    return os.path.normpath(os.path.join(root, shipped)) if args.in_place else args.folder


if __name__ == '__main__':
    # Imported by the scripts that write data files, not run: as a command it
    # only prints its usage text (on standard error, exit status 2, unless
    # asked for with --help).
    usage = argparse.ArgumentParser(
        usage='from output_folder import output_folder   (imported by a script, not run)',
        description=__doc__,
        epilog='make_code_lists.py and make_samples.py import it; run one of those.')
    usage.parse_args()
    usage.print_usage(sys.stderr)
    sys.exit(2)
