[Institution]
VARNID=1234

[Data]
Format=csv
RecordType=71040

[Control]
Transaction=Create
Checksum=45
NumberOfRecords=1
AutoControl=True

[Contact]
Fax=
Email=
Name=
Telephone=

