[Institution]
VARNID=1234

[Data]
RecordType=71040
Format=csv

[Control]
NumberOfRecords=1
Checksum=45
AutoControl=True
Transaction=Amend
Submitted=2006-10-01

[Contact]
Fax=
Name=Pat Smith
Telephone=01234 567890
Email=

