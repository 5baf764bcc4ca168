#!/usr/bin/env python3
"""Writes the sample data files under data/samples/: the contract record
(71040) and the person record (71030), each comma separated (.csv) and fixed
length (.txt, fields padded with blanks to their widths), with the same lines.

Each sample line is a valid base line with a few fields changed; the lines
meant to break rules are listed, with the rule each one breaks, in
data/samples/EXPECTED.md.  STAFFIDs given with 12 characters get their check
digit here (weights 1,3,7,9 repeated over characters 1 to 12, "X" counting 0;
r = sum mod 10; the digit is 0 when r = 0, else 10 - r).

Usage: make_samples.py SAMPLES_DIR | --in-place   (--in-place: data/samples/
of the source tree; --help: the usage text)
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
from output_folder import output_folder  # noqa: E402

CONTRACT_FIELDS = [
    ('RECID', 5), ('INSTID', 4), ('CAMPID', 1), ('STAFFID', 13), ('CONTID', 20),
    ('TERMS', 1), ('MOEMP', 1), ('ACEMPFUN', 1), ('CONFTE', 5), ('TCHWLH', 1),
    ('GRADE', 2), ('SMPH', 1), ('SOBS', 2), ('PSCAG', 5), ('SSOBS', 2), ('SPOINT', 3),
    ('SALREF', 7), ('NHSCON', 1), ('NHSCONGR', 2), ('HSPEC', 2), ('HEIJOINT', 4),
    ('STARTCON', 8), ('ENDCON', 8), ('ACT1', 2), ('CCENTRE1', 2), ('CCPROP1', 5),
    ('ACT2', 2), ('CCENTRE2', 2), ('CCPROP2', 5), ('ACT3', 2), ('CCENTRE3', 2),
    ('CCPROP3', 5)]

PERSON_FIELDS = [
    ('RECID', 5), ('INSTID', 4), ('STAFFID', 13), ('BIRTHDTE', 8), ('GENDER', 1),
    ('NATION', 4), ('ETHNIC', 2), ('NATID1', 1), ('NATID2', 1), ('DISABLED', 1),
    ('DATEFHEI', 8), ('PREVEMP', 2), ('PREVHEI', 4), ('HQHELD', 2), ('ACCDIS1', 4),
    ('ACCDIS2', 4), ('REGBODY', 2), ('ABLWELSH', 1), ('DATELEFT', 8), ('LEDEST', 2),
    ('RESACT', 1), ('UOA', 3), ('TOTSAL', 7)]

# A contract for one activity, open-ended, salary on a scale (SALREF) rather
# than a spine point (SPOINT "XXX").
CONTRACT_BASE = dict(
    RECID='71040', INSTID='0012', CAMPID='A', STAFFID='051012000101', CONTID='C0001',
    TERMS='1', MOEMP='1', ACEMPFUN='X', CONFTE='100.0', TCHWLH='X', GRADE='XX', SMPH='3',
    SOBS='01', PSCAG='100.0', SSOBS='01', SPOINT='XXX', SALREF='0034500', NHSCON='X',
    NHSCONGR='XX', HSPEC='XX', HEIJOINT='XXXX', STARTCON='20010901', ENDCON='99991231',
    ACT1='1', CCENTRE1='12', CCPROP1='100.0', ACT2='XX', CCENTRE2='XX', CCPROP2='XXXXX',
    ACT3='XX', CCENTRE3='XX', CCPROP3='XXXXX')

# An atypical contract (TERMS 3, record type 71140).
ATYPICAL = dict(RECID='71140', TERMS='3', MOEMP='4', SMPH='X', SOBS='XX', PSCAG='XXXXX',
                SSOBS='XX', SALREF='XXXXXXX', CONFTE='010.0', STARTCON='20060101',
                ENDCON='20060630', ACT1='7', CCENTRE1='30')

# A clinical contract: ACT1 2A in a qualifying cost centre.
CLINICAL = dict(ACEMPFUN='3', GRADE='07', NHSCON='1', NHSCONGR='03', HSPEC='08',
                ACT1='2A', CCENTRE1='05', CCPROP1='060.0', ACT2='3A', CCENTRE2='29',
                CCPROP2='040.0', SPOINT='I25', SALREF='XXXXXXX', HEIJOINT='0044',
                SOBS='02', PSCAG='070.0', SSOBS='03')

THREE_ACTIVITIES = dict(ACT1='1', CCENTRE1='12', ACT2='3A', CCENTRE2='14', ACT3='5',
                        CCENTRE3='20')

CONTRACT_LINES = [
    {},                                                                    # 1
    dict(CLINICAL, STAFFID='981012000118', CONTID='C0002'),                # 2
    dict(STAFFID='%s*' % '021012000125', CONTID='C0003'),                  # 3 29024
    dict(ATYPICAL, STAFFID='061012000132', CONTID='A0001'),                # 4
    dict(STAFFID='001012000149', CONTID='C0005', CONFTE='000.0', STARTCON='19990101',
         ENDCON='20040331'),                                               # 5
    dict(ATYPICAL, RECID='71040', STAFFID='061012000156', CONTID='A0002'),  # 6 29018
    dict(STAFFID='XX1012000163', CONTID='C0007', CAMPID='B'),              # 7
    dict(STAFFID='030045000170', CONTID='C0008'),                          # 8
    dict(STAFFID='041012000187', CONTID='C0009', CONFTE='000.0'),          # 9 29035
    dict(STAFFID='071012000194', CONTID='C0010', TERMS='2', MOEMP='2', CONFTE='050.0',
         STARTCON='20050901', ENDCON='20060630'),                          # 10
    dict(THREE_ACTIVITIES, STAFFID='081012000200', CONTID='C0011', CCPROP1='050.1',
         CCPROP2='030.1', CCPROP3='020.1'),                                # 11
    dict(STAFFID='091012000217', CONTID='C0012', PSCAG='099.0'),           # 12 29045
    dict(STAFFID='951012000224', CONTID='C0013', ACT2='3B', CCENTRE2='14',
         CCPROP1='050.2', CCPROP2='049.5'),                                # 13
    dict(STAFFID='961012000231', CONTID='C0014', SPOINT='I05',
         SALREF='XXXXXXX'),                                                # 14 29049
    dict(STAFFID='971012000248', CONTID='C0015', SPOINT='C30', SALREF='XXXXXXX'),  # 15
    dict(STAFFID='991012000255', CONTID='C0016', SPOINT='F51', SALREF='XXXXXXX'),  # 16
    dict(STAFFID='001012000262', CONTID='C0017', SALREF='0000999'),        # 17 29100
    dict(STAFFID='011012000279', CONTID='C0018', SALREF='0300000'),        # 18
    dict(STAFFID='021012000286', CONTID='C0019', CONFTE='000.0', STARTCON='20050601',
         ENDCON='20050301'),                                               # 19 29089
    dict(STAFFID='031012000293', CONTID='C0020', CONFTE='020.0', STARTCON='20060731',
         ENDCON='20060731'),                                               # 20
    dict(STAFFID='041012000309', CONTID='C0021', CONFTE='000.0', STARTCON='20040101',
         ENDCON='20050731'),                                               # 21
    dict(STAFFID='051012000316', CONTID='C0022', ACEMPFUN='1', GRADE='05', ACT2='2A',
         CCENTRE2='XX', CCPROP2='XXXXX'),                                  # 22 29072
    dict(STAFFID='061012000323', CONTID='C0023', CAMPID='9', TERMS='2', MOEMP='3',
         CONFTE='040.0'),                                                  # 23
    dict(THREE_ACTIVITIES, STAFFID='071012000330', CONTID='C0024', CCPROP1='033.3',
         CCPROP2='033.3', CCPROP3='033.0'),                                # 24 29095
    dict(STAFFID='081012000347', CONTID='C0025', ACEMPFUN='2', GRADE='06', ACT1='2A',
         CCENTRE1='10'),                                                   # 25
    dict(CLINICAL, STAFFID='091012000354', CONTID='C0026', NHSCON='2', HSPEC='21',
         NHSCONGR='05', CCENTRE1='29', ACEMPFUN='3', GRADE='08'),          # 26
    dict(STAFFID='901012000361', CONTID='C0027', CAMPID='0',
         ENDCON='20060801'),                                               # 27 29412 29063
    dict(STAFFID='911012000378', CONTID='C0028', HEIJOINT='0101', SOBS='04',
         PSCAG='055.5', SSOBS='06'),                                       # 28
    dict(ATYPICAL, STAFFID='921012000385', CONTID='A0003', MOEMP='5',
         ACT1='6', CCENTRE1='31'),                                         # 29
    dict(STAFFID='931012000392', CONTID='C0030', ACT1='4A', CCENTRE1='01'),  # 30
]

# A person still in post (DATELEFT 99991231, LEDEST XX), research active.
PERSON_BASE = dict(
    RECID='71030', INSTID='0012', STAFFID='051012000101', BIRTHDTE='19650412', GENDER='2',
    NATION='2828', ETHNIC='10', NATID1='X', NATID2='X', DISABLED='0', DATEFHEI='19950901',
    PREVEMP='01', PREVHEI='0044', HQHELD='01', ACCDIS1='A100', ACCDIS2='XXXX',
    REGBODY='XX', ABLWELSH='X', DATELEFT='99991231', LEDEST='XX', RESACT='1', UOA='25A',
    TOTSAL='9999999')

PERSON_LINES = [
    {},                                                                    # 1
    dict(STAFFID='981012000118', DATELEFT='20051231', LEDEST='03', RESACT='3',
         UOA='XXX'),                                                       # 2
    dict(STAFFID='X21012000125'),                                          # 3 29004
    dict(STAFFID='XX1012000132', GENDER='1', NATION='2004', ETHNIC='31'),  # 4
    dict(STAFFID='030045000149'),                                          # 5
    dict(STAFFID='061012000156', BIRTHDTE='19900801', DATEFHEI='20050901'),  # 6 29010
    dict(STAFFID='071012000163', PREVEMP='05', PREVHEI='XXXX'),            # 7
    dict(STAFFID='081012000170', PREVEMP='21', PREVHEI='4001'),            # 8
    dict(STAFFID='091012000187', NATION='5826'),                           # 9 29013
    dict(STAFFID='951012000194', HQHELD='31', ACCDIS1='XXXX', ACCDIS2='XXXX'),  # 10
    dict(STAFFID='961012000200', HQHELD='11', ACCDIS1='B230', ACCDIS2='C450'),  # 11
    dict(STAFFID='971012000217', DATEFHEI='19650412'),                     # 12 28978
    dict(STAFFID='991012000224', BIRTHDTE='19010101', DATEFHEI='19800101'),  # 13
    dict(STAFFID='001012000231', PREVEMP='05', PREVHEI='0023'),            # 14 29000 29001
    dict(STAFFID='011012000248', BIRTHDTE='99991231'),                     # 15
    dict(STAFFID='021012000255', DATEFHEI='99991231'),                     # 16
    dict(STAFFID='031012000262', ACCDIS1='Z999'),                          # 17 28982
    dict(STAFFID='041012000279', DATEFHEI='20060731', DATELEFT='20060731',
         LEDEST='21', RESACT='3', UOA='XXX'),                              # 18
    dict(STAFFID='051012000286', LEDEST='05'),                             # 19 28992
    dict(STAFFID='061012000293', DATEFHEI='20020101', DATELEFT='20040731', LEDEST='99',
         RESACT='4', UOA='XXX'),                                           # 20
    dict(STAFFID='071012000309', NATID1='B'),                              # 21
    dict(STAFFID='081012000316', DATELEFT='20060301', LEDEST='16'),        # 22 28994
    dict(STAFFID='091012000323', RESACT='2', UOA='99Z'),                   # 23
    dict(STAFFID='901012000330', UOA='12A'),                               # 24 28996
    dict(STAFFID='911012000347', UOA='01B', REGBODY='03', DISABLED='4'),   # 25
    dict(STAFFID='921012000354', ETHNIC='14'),                             # 26
    dict(STAFFID='931012000361', TOTSAL='0045000'),                        # 27 28999
    dict(STAFFID='941012000378', ABLWELSH='1', ETHNIC='13'),               # 28
]


def check_digit(first12):
    weights = [1, 3, 7, 9] * 3
    total = sum(w * (0 if c == 'X' else int(c)) for w, c in zip(weights, first12))
    r = total % 10
    return '0' if r == 0 else str(10 - r)


def staff_id(value):
    """12 characters: append the check digit.  12 characters and '*': append
    a wrong one (the right digit plus 1, modulo 10)."""
    if value.endswith('*'):
        right = int(check_digit(value[:12]))
        return value[:12] + str((right + 1) % 10)
    if len(value) == 12:
        return value + check_digit(value)
    return value


def build(fields, base, lines):
    rows = []
    for changes in lines:
        row = dict(base, **changes)
        row['STAFFID'] = staff_id(row['STAFFID'])
        for name, width in fields:
            assert len(row[name]) <= width, (name, row[name])
        rows.append([row[name] for name, _ in fields])
    return rows


def write(path, text):
    with open(path, 'w', newline='\n') as f:
        f.write(text)


def write_pair(folder, stem, fields, rows):
    write(os.path.join(folder, stem + '.csv'), ''.join(','.join(r) + '\n' for r in rows))
    widths = [w for _, w in fields]
    fixed = [''.join(v.ljust(w) for v, w in zip(r, widths)) for r in rows]
    assert all(len(line) == sum(widths) for line in fixed)
    write(os.path.join(folder, stem + '.txt'), ''.join(line + '\n' for line in fixed))


def main():
    folder = output_folder('Writes the sample files contract_sample.csv, contract_sample.txt, '
                           'person_sample.csv and person_sample.txt.', os.path.join('data', 'samples'),
                           'SAMPLES_DIR')
    os.makedirs(folder, exist_ok=True)
    write_pair(folder, 'contract_sample', CONTRACT_FIELDS,
               build(CONTRACT_FIELDS, CONTRACT_BASE, CONTRACT_LINES))
    write_pair(folder, 'person_sample', PERSON_FIELDS,
               build(PERSON_FIELDS, PERSON_BASE, PERSON_LINES))


if __name__ == '__main__':
    main()
