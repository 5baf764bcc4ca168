#!/usr/bin/env python3
"""Writes the lookup files delivered beside the programs: the valid-entries
files 71040va.csv and 71030va.csv, subjcode.csv and postcode.csv.

Every line is Abbrev,Code,Description (no header line).  The codes are the
team's own; the ones that the rules name (RECID 71040/71140/71940, the ACT codes,
CCENTRE 01-09 and 29, the X and XX codes ...) are all present.  The output is
fixed: running this again gives the same files.

Usage: make_code_lists.py DATA_DIR | --in-place   (--in-place: data/ of the
source tree; --help: the usage text)
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
from output_folder import output_folder  # noqa: E402


def institutions():
    """Institution identifiers: the institution code table less 1000
    (0001 to 0208 without 0005, 0093, 0130 and 0166), and 2001."""
    codes = ['%04d' % n for n in range(1, 209) if n not in (5, 93, 130, 166)]
    return codes + ['2001']


TOWNS = ['Ashford', 'Barrowby', 'Carnford', 'Dunmere', 'Elmstead', 'Fairholm',
         'Glenarva', 'Hollins', 'Ivybank', 'Kelderby', 'Lowmoor', 'Marsden',
         'Northwick', 'Oakhurst', 'Pendle', 'Queensferry', 'Redmarsh',
         'Stanmoor', 'Tillbridge', 'Ullesby', 'Vale Cross', 'Westbury',
         'Yarrowfield']
KINDS = ['University of {}', '{} College', '{} Institute of Technology',
         '{} School of Art', 'University College {}', '{} Conservatoire',
         '{} College of Education', '{} Metropolitan University']


def institution_name(code):
    n = int(code)
    return KINDS[n % len(KINDS)].format(TOWNS[n % len(TOWNS)]) + ' (' + code + ')'


def two_digit(low, high):
    return ['%02d' % n for n in range(low, high + 1)]


ACT_CODES = [('1', 'Teaching'), ('2A', 'Clinical teaching'), ('2B', 'Clinical research'),
             ('3A', 'Research: externally funded'), ('3B', 'Research: internally funded'),
             ('3C', 'Research: other'), ('4A', 'Teaching and research'),
             ('4B', 'Teaching and research: clinical'), ('5', 'Administration'),
             ('6', 'Academic support'), ('7', 'Student services'), ('8', 'Premises'),
             ('9', 'Other activity'), ('XX', 'No further activity')]


def cost_centres():
    rows = [(c, 'Cost centre ' + c) for c in two_digit(1, 45)]
    return rows + [('XX', 'No cost centre')]


def contract_entries():
    rows = []
    add = lambda field, items: rows.extend((field, c, d) for c, d in items)
    # 71940 is listed so that its own rules (29017, 29094) report such a line.
    add('RECID', [('71040', 'Contract record'), ('71140', 'Contract record: atypical staff'),
                  ('71940', 'Contract record: English institutions only')])
    add('INSTID', [(c, institution_name(c)) for c in institutions()])
    add('TERMS', [('1', 'Full-time'), ('2', 'Part-time'), ('3', 'Atypical')])
    add('MOEMP', [('1', 'Open-ended/permanent'), ('2', 'Fixed-term'), ('3', 'Hourly paid'),
                  ('4', 'Casual'), ('5', 'Sessional')])
    add('ACEMPFUN', [('1', 'Teaching only'), ('2', 'Research only'),
                     ('3', 'Teaching and research'), ('4', 'Neither teaching nor research'),
                     ('X', 'Not an academic contract')])
    add('TCHWLH', [('1', 'Teaching in Welsh'), ('2', 'Some teaching in Welsh'),
                   ('3', 'No teaching in Welsh'), ('X', 'Not applicable')])
    add('GRADE', [(c, 'Grade ' + c) for c in two_digit(1, 12)] + [('XX', 'Not applicable')])
    add('SMPH', [('1', 'Senior management'), ('2', 'Head of department'), ('3', 'Neither'),
                 ('X', 'Not applicable')])
    sources = [(c, 'Source of basic salary ' + c) for c in two_digit(1, 12)]
    add('SOBS', sources + [('XX', 'Not applicable')])
    add('SSOBS', sources + [('XX', 'Not applicable')])
    add('NHSCON', [('1', 'Honorary consultant'), ('2', 'Honorary contract, other grade'),
                   ('3', 'Substantive NHS contract'), ('4', 'No NHS contract'),
                   ('X', 'Not applicable')])
    add('NHSCONGR', [(c, 'NHS contract grade ' + c) for c in two_digit(1, 10)]
        + [('XX', 'Not applicable')])
    add('HSPEC', [(c, 'Health specialty ' + c) for c in two_digit(1, 21)]
        + [('XX', 'Not applicable')])
    add('HEIJOINT', [(c, institution_name(c)) for c in institutions()])
    for n in '123':
        add('ACT' + n, ACT_CODES)
        add('CCENTRE' + n, cost_centres())
    return rows


def person_entries():
    rows = []
    add = lambda field, items: rows.extend((field, c, d) for c, d in items)
    add('INSTID', [(c, institution_name(c)) for c in institutions()])
    add('GENDER', [('1', 'Male'), ('2', 'Female'), ('9', 'Indeterminate')])
    # Nationality: 2nnn for every fourth nnn from 004 to 896 (never 5826,
    # 6826, 7826 or 8826, which rule 29013 refuses).
    add('NATION', [('2%03d' % n, 'Nationality %03d' % n) for n in range(4, 897, 4)]
        + [('9999', 'Not known')])
    ethnic = two_digit(10, 19) + two_digit(21, 29) + two_digit(31, 39) + two_digit(41, 49)
    add('ETHNIC', [(c, 'Ethnic group ' + c) for c in ethnic + ['80', '90', '98']])
    national = [('B', 'British'), ('E', 'English'), ('I', 'Irish'), ('O', 'Other'),
                ('S', 'Scottish'), ('W', 'Welsh'), ('R', 'Refused'), ('U', 'Not known'),
                ('X', 'Not a Welsh institution')]
    add('NATID1', national)
    add('NATID2', national)
    add('DISABLED', [('0', 'No known disability')]
        + [(str(n), 'Disability type %d' % n) for n in range(1, 10)])
    add('PREVEMP', [(c, 'Previous employment ' + c) for c in two_digit(1, 15)]
        + [('21', 'Previous employment 21'), ('99', 'Not known'), ('XX', 'Not applicable')])
    add('PREVHEI', [(c, institution_name(c)) for c in institutions()])
    add('HQHELD', [(c, 'Qualification level ' + c)
                   for c in ['01', '02', '03', '04', '05', '11', '12', '13', '14',
                             '21', '22', '31', '32', '41', '97', '98', '99']]
        + [('XX', 'Not known')])
    add('REGBODY', [(c, 'Registration body ' + c) for c in two_digit(1, 25)]
        + [('XX', 'None')])
    add('ABLWELSH', [('1', 'Fluent'), ('2', 'Some Welsh'), ('3', 'No Welsh'),
                     ('X', 'Not a Welsh institution')])
    add('LEDEST', [(c, 'Destination ' + c)
                   for c in two_digit(1, 15) + ['21', '22', '31', '99']]
        + [('XX', 'Not left')])
    add('RESACT', [('1', 'Research active'), ('2', 'Research active, not returned'),
                   ('3', 'Not research active'), ('4', 'Not known')])
    return rows


def subject_codes():
    """Letter + three digits: letters A to X without I and O, numbers 100 to
    990 in steps of 10, X only to X890 (1,970 codes)."""
    letters = [c for c in 'ABCDEFGHJKLMNPQRSTUVWX']
    return [(l + '%03d' % n, 'Subject %s%03d' % (l, n)) for l in letters
            for n in range(100, 1000, 10) if not (l == 'X' and n >= 900)]


def postcodes():
    """UK-style postcodes of invented areas: AREA + district, a blank, then a
    digit and two letters (4,200 codes)."""
    areas = ['AB', 'BV', 'CQ', 'DX', 'EK', 'FZ', 'GJ', 'HQ', 'JV', 'KX', 'LQ', 'MV',
             'NZ', 'PJ', 'QA', 'RV', 'SQ', 'TZ', 'UV', 'VJ', 'WQ']
    units = 'ABDEFGHJLNPQRSTUWXYZ'
    rows = []
    for i, area in enumerate(areas):
        for district in range(1, 11):
            for k in range(20):
                sector = (district + k) % 10
                unit = units[(i + k) % 20] + units[(district * 3 + k * 7) % 20]
                rows.append(('%s%d %d%s' % (area, district, sector, unit),
                             '%s%d district' % (area, district)))
    return rows


def write(path, rows, abbrev=None):
    with open(path, 'w', newline='\n') as f:
        for row in rows:
            if abbrev:
                f.write('%s,%s,%s\n' % ((abbrev,) + row))
            else:
                f.write('%s,%s,%s\n' % row)


def main():
    data = output_folder('Writes the lookup files 71040va.csv, 71030va.csv, subjcode.csv '
                         'and postcode.csv.', 'data', 'DATA_DIR')
    os.makedirs(data, exist_ok=True)
    write(os.path.join(data, '71040va.csv'), contract_entries())
    write(os.path.join(data, '71030va.csv'), person_entries())
    write(os.path.join(data, 'subjcode.csv'), subject_codes(), 'SUBJCODE')
    write(os.path.join(data, 'postcode.csv'), postcodes(), 'POSTCODE')


if __name__ == '__main__':
    main()
